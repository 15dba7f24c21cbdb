// The interface as a window sees it: where elements lie at a window size, what a press at a point
// reaches, and typing into the focused field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A 1280 x 720 layout: a backdrop, two buttons (the second under a see-through blocker), a switch,
// a slider and a text field; a panel whose group lets touches through; a prompt in window pixels;
// and a label in the world.
const char* kScreen = R"({"name": "Screen", "objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Menu", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
     "children": [
        {"name": "Backdrop", "components": [{"type": "ScreenRect", "screenPosition": [640, 360],
            "size": [1280, 720]}, {"type": "Image", "color": [0, 0, 0, 1]}]},
        {"name": "Play", "components": [{"type": "ScreenRect", "screenPosition": [200, 600],
            "size": [200, 50]}, {"type": "Image"}, {"type": "Button", "onClick": [
                {"ref": "Listener", "component": "Test.Probe", "method": "Say", "arg": "play"}]}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]}]},
        {"name": "Hidden", "components": [{"type": "ScreenRect", "screenPosition": [600, 600],
            "size": [200, 50]}, {"type": "Button", "onClick": [
                {"ref": "Listener", "component": "Test.Probe", "method": "Say", "arg": "hidden"}]}]},
        {"name": "Blocker", "components": [{"type": "ScreenRect", "screenPosition": [600, 600],
            "size": [300, 100]}, {"type": "Image", "color": [1, 1, 1, 0]}]},
        {"name": "Remember", "components": [{"type": "ScreenRect", "screenPosition": [200, 400],
            "size": [200, 30]}, {"type": "Toggle", "isOn": false}]},
        {"name": "Volume", "components": [{"type": "ScreenRect", "screenPosition": [640, 300],
            "size": [400, 20]}, {"type": "Slider", "minValue": 0, "maxValue": 10}]},
        {"name": "Email", "components": [{"type": "ScreenRect", "screenPosition": [640, 200],
            "size": [400, 40]}, {"type": "InputField", "contentType": "Password",
            "onEndEdit": [{"ref": "Listener", "component": "Test.Probe", "method": "Say"}]}]},
        {"name": "Ghost", "components": [{"type": "CanvasGroup", "blocksRaycasts": false,
            "alpha": 0.5}], "children": [
            {"name": "Glass", "components": [{"type": "ScreenRect", "screenPosition": [200, 600],
                "size": [400, 200]}, {"type": "Image"}]}]}]},
    {"name": "Prompt", "components": [{"type": "ScreenRect", "screenPosition": [100, 50],
        "size": [40, 20]}, {"type": "Text", "text": "F"}]},
    {"name": "Sign", "position": [0, 0, 10], "components": [{"type": "Text", "text": "Shop"}]},
    {"name": "Behind", "position": [0, 0, -10], "components": [{"type": "Text", "text": "?"}]},
    {"name": "Listener", "components": [{"type": "Test.Probe"}]}]})";

}  // namespace

class InterfaceTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Screen::SetResolution(1280, 720);
        Load("Screen", kScreen);
        Take();
    }
    std::optional<InterfaceElement> ElementOf(const std::string& path) {
        for (const InterfaceElement& e : Interface::Layout()) {
            if (e.object->Path() == path) return e;
        }
        return std::nullopt;
    }
};

TEST_F(InterfaceTest, AScaledCanvasKeepsItsCornersAndPromptsStayInWindowPixels) {
    struct Case {
        int width, height;
        const char* path;
        Vector2 centre, size;
    };
    const Case cases[] = {
        {1280, 720, "Menu/Play", {200, 600}, {200, 50}},
        // Half the reference size: everything halves.
        {640, 360, "Menu/Play", {100, 300}, {100, 25}},
        // A wider window: positions follow each axis, sizes the smaller ratio.
        {2560, 720, "Menu/Play", {400, 600}, {200, 50}},
        // A label without a rect of its own fills its element parent.
        {640, 360, "Menu/Play/Label", {100, 300}, {100, 25}},
        // Not under a scaled canvas: window pixels at any size.
        {640, 360, "Prompt", {100, 50}, {40, 20}},
        {2560, 1440, "Prompt", {100, 50}, {40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " at " << c.width << "x" << c.height);
        Screen::SetResolution(c.width, c.height);
        auto e = ElementOf(c.path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->rect.center(), c.centre);
        EXPECT_EQ(e->rect.size, c.size);
    }
}

TEST_F(InterfaceTest, AWorldLabelSitsOverItsPointOnlyInFrontOfTheCamera) {
    auto sign = ElementOf("Sign");
    ASSERT_TRUE(sign);
    EXPECT_TRUE(sign->inWorld);
    EXPECT_EQ(sign->rect.min, Vector2(640, 360));  // straight ahead: the screen's centre
    EXPECT_FALSE(ElementOf("Behind"));
    // Group opacity multiplies down.
    EXPECT_FLOAT_EQ(ElementOf("Menu/Ghost/Glass")->alpha, 0.5f);
}

TEST_F(InterfaceTest, APressGoesToTheTopmostElementThatCatchesTouches) {
    struct Case {
        const char* label;
        Vector2 point;
        const char* element;  // "" for none
    };
    const Case cases[] = {
        // The ghost panel over Play lets touches through; Play's label does not catch them.
        {"through a pass-through group", {200, 600}, "Menu/Play"},
        {"a see-through image still blocks", {600, 600}, "Menu/Blocker"},
        {"the backdrop catches the rest", {1000, 100}, "Menu/Backdrop"},
        {"a prompt label catches nothing", {100, 50}, "Menu/Backdrop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneObject* hit = Interface::ElementAt(c.point);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Path(), c.element);
    }

    EXPECT_EQ(Interface::Click({200, 600})->Path(), "Menu/Play");
    EXPECT_EQ(Interface::Click({600, 600}), nullptr);  // the blocker holds no control
    EXPECT_THAT(Take(), ElementsAre("Listener.Say play"));

    // A press that comes up elsewhere is no click.
    Interface::PointerDown({200, 600});
    Interface::PointerUp({1000, 100});
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(InterfaceTest, SwitchesSlidersAndTextFieldsAnswerThePointer) {
    auto* remember = Object("Menu/Remember").GetComponent<Toggle>();
    Interface::Click({200, 400});
    EXPECT_TRUE(remember->isOn());

    // A slider follows a drag along it, clamped at its ends.
    auto* volume = Object("Menu/Volume").GetComponent<Slider>();
    Interface::PointerDown({540, 300});
    EXPECT_FLOAT_EQ(volume->value(), 2.5f);
    Interface::PointerMove({2000, 300});
    EXPECT_FLOAT_EQ(volume->value(), 10.0f);
    Interface::PointerUp({2000, 300});

    // Typing goes to the focused field only; a backspace drops a whole character.
    auto* email = Object("Menu/Email").GetComponent<InputField>();
    Interface::Type("lost");
    EXPECT_EQ(email->text(), "");
    Interface::Click({640, 200});
    EXPECT_EQ(Interface::FocusedField(), email);
    Interface::Type("pé");
    Interface::Backspace();
    Interface::Type("w");
    EXPECT_EQ(email->text(), "pw");
    EXPECT_EQ(email->DisplayText(), "**");
    // Pressing elsewhere ends the edit, once.
    Interface::Click({1000, 100});
    EXPECT_EQ(Interface::FocusedField(), nullptr);
    Interface::Submit();
    EXPECT_THAT(Take(), ElementsAre("Listener.Say pw"));
}

TEST_F(InterfaceTest, ADestroyedFocusedFieldTakesNoTyping) {
    Interface::Click({640, 200});
    runtime->Destroy(&Object("Menu/Email"));
    Frames(1);
    Take();  // the listener's own handlers
    EXPECT_EQ(Interface::FocusedField(), nullptr);
    Interface::Type("x");  // nothing to type into, nothing fails
    Interface::Submit();
    EXPECT_THAT(Take(), IsEmpty());
}

// A RectMask2D clips what lies under it to its rectangle, nested masks to what they share; a press
// outside the clip passes the element by.
TEST_F(InterfaceTest, AMaskClipsItsChildrenToItsRectangle) {
    Load("Masked", R"({"name": "Masked", "objects": [
        {"name": "Map", "components": [{"type": "ScreenRect", "screenPosition": [500, 500],
            "size": [200, 200]}, {"type": "RectMask2D"}], "children": [
            {"name": "Spill", "components": [{"type": "ScreenRect", "screenPosition": [600, 500],
                "size": [200, 200]}, {"type": "Image"}]},
            {"name": "Inner", "components": [{"type": "ScreenRect", "screenPosition": [400, 400],
                "size": [100, 100]}, {"type": "RectMask2D"}], "children": [
                {"name": "Dot", "components": [{"type": "ScreenRect",
                    "screenPosition": [400, 400], "size": [300, 300]}, {"type": "Image"}]}]}]},
        {"name": "Free", "components": [{"type": "ScreenRect", "screenPosition": [100, 100],
            "size": [50, 50]}, {"type": "Image"}]}]})");
    struct Case {
        const char* path;
        std::optional<PixelRect> clip;
    };
    const Case cases[] = {
        {"Map", std::nullopt},
        {"Map/Spill", PixelRect{{400, 400}, {200, 200}}},
        {"Map/Inner", PixelRect{{400, 400}, {200, 200}}},
        {"Map/Inner/Dot", PixelRect{{400, 400}, {50, 50}}},
        {"Free", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto e = ElementOf(c.path);
        ASSERT_TRUE(e);
        ASSERT_EQ(e->clip.has_value(), c.clip.has_value());
        if (c.clip) {
            EXPECT_EQ(e->clip->min, c.clip->min);
            EXPECT_EQ(e->clip->size, c.clip->size);
        }
    }
    EXPECT_EQ(Interface::ElementAt({550, 500})->Path(), "Map/Spill");
    EXPECT_EQ(Interface::ElementAt({650, 500}), nullptr);  // on Spill, outside the map
    // Switched off, the mask clips nothing.
    Runtime::Require().FindObject("Map")->GetComponent<RectMask2D>()->SetEnabled(false);
    EXPECT_FALSE(ElementOf("Map/Spill")->clip);
}

// The texture coordinates at the corners follow the rectangle and its turn; only the part over
// the texture is drawn.
TEST(RawImageTest, TheCornersShowTheTurnedRectangleCutToTheTexture) {
    struct Case {
        const char* label;
        Rect rect;
        float rotation;
        std::array<Vector2, 4> corners;  // bottom-left, bottom-right, top-right, top-left
        float drawnShare;                // of the element's area
    };
    const Case cases[] = {
        {"whole", {0, 0, 1, 1}, 0, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1},
        {"a part",
         {0.5f, 0.25f, 0.25f, 0.5f},
         0,
         {{{0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.75f}}},
         1},
        // Turned a quarter clockwise: the texture's +u shows up, its -v to the right.
        {"a quarter turn", {0, 0, 1, 1}, 90, {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}}, 1},
        {"a half turn", {0, 0, 1, 1}, 180, {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}}, 1},
        // Half past the right edge, then a corner past the top-right one.
        {"over the edge", {0.5f, 0, 1, 1}, 0, {{{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}}}, 0.5f},
        {"over a corner",
         {0.5f, 0.5f, 1, 1},
         0,
         {{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}},
         0.25f},
        // Turned 45 degrees inside a texture four times its size: all of it shows.
        {"turned inside",
         {0.4f, 0.4f, 0.2f, 0.2f},
         45,
         {{{0.3585786f, 0.5f}, {0.5f, 0.3585786f}, {0.6414214f, 0.5f}, {0.5f, 0.6414214f}}},
         1},
        {"beyond", {2, 2, 1, 1}, 0, {{{2, 2}, {3, 2}, {3, 3}, {2, 3}}}, 0},
    };
    const std::array<Vector2, 4> local{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RawImage image;
        image.uvRect = c.rect;
        image.uvRotation = c.rotation;
        for (int i = 0; i < 4; ++i) {
            const Vector2 uv = image.UvAt(local[i]);
            EXPECT_NEAR(uv.x, c.corners[i].x, 1e-5f) << i;
            EXPECT_NEAR(uv.y, c.corners[i].y, 1e-5f) << i;
        }
        // The fan's area, and every point of it over the texture.
        const std::vector<Vector2> fan = image.DrawnArea();
        float area = 0.0f;
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            const Vector2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
            area += 0.5f * std::abs(a.x * b.y - a.y * b.x);
        }
        EXPECT_NEAR(area, c.drawnShare, 1e-4f);
        for (const Vector2& p : fan) {
            const Vector2 uv = image.UvAt(p);
            EXPECT_GE(uv.x, -1e-5f);
            EXPECT_LE(uv.x, 1 + 1e-5f);
            EXPECT_GE(uv.y, -1e-5f);
            EXPECT_LE(uv.y, 1 + 1e-5f);
        }
    }
}
