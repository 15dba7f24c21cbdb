// The interface as a window sees it: where elements lie at a window size, what a press at a point
// reaches, and typing into the focused field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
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
