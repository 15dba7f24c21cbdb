// The device door as a player on a phone or at a keyboard uses it: several fingers at once on the
// on-screen stick and buttons, and a text field that keeps the keys typed into it from the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "engine/input/DeviceInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "packages/joystick/Joystick.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// Writes down, each frame, the game keys that went down or up and the touches it sees; and what
/// the controls tell it.
class KeyWatcher : public Component {
  public:
    void Update() override {
        for (KeyCode key :
             {KeyCode::W, KeyCode::D, KeyCode::E, KeyCode::Escape, KeyCode::Return, KeyCode::Tab}) {
            const std::string name = KeyName(key);
            if (Input::GetKeyDown(key)) testing_support::Events().push_back(name + " down");
            if (Input::GetKeyUp(key)) testing_support::Events().push_back(name + " up");
        }
        touches = Input::touchCount();
    }
    void Say(std::string text) { testing_support::Events().push_back("say " + text); }
    int touches = 0;

    static void Describe(TypeBuilder<KeyWatcher>& t) {
        t.Name("Test.KeyWatcher");
        t.Operation("Say", &KeyWatcher::Say);
    }
};

// A 1280 x 720 match HUD: the stick at the bottom left (its knob over it), a jump button at the
// bottom right, both touch controls; and a sign-in form of two fields.
const char* kHud = R"({"name": "Hud", "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
     "children": [
        {"name": "Stick", "components": [{"type": "ScreenRect", "screenPosition": [200, 200],
            "size": [200, 200]}, {"type": "Image"}, {"type": "TouchControls"},
            {"type": "Joystick", "handle": {"ref": "Canvas/Stick/Knob"}}],
         "children": [{"name": "Knob", "components": [{"type": "ScreenRect",
            "screenPosition": [200, 200], "size": [80, 80]}, {"type": "Image"}]}]},
        {"name": "Jump", "components": [{"type": "ScreenRect", "screenPosition": [1100, 150],
            "size": [100, 100]}, {"type": "Image"}, {"type": "TouchControls"}, {"type": "Button", "onClick": [
                {"ref": "Listener", "component": "Test.KeyWatcher", "method": "Say", "arg": "jump"}]}]},
        {"name": "Email", "components": [{"type": "ScreenRect", "screenPosition": [640, 500],
            "size": [400, 40]}, {"type": "InputField", "onEndEdit": [
                {"ref": "Listener", "component": "Test.KeyWatcher", "method": "Say"}]}]},
        {"name": "Password", "components": [{"type": "ScreenRect", "screenPosition": [640, 440],
            "size": [400, 40]}, {"type": "InputField", "contentType": "Password", "onEndEdit": [
                {"ref": "Listener", "component": "Test.KeyWatcher", "method": "Say"}]}]}]},
    {"name": "Listener", "components": [{"type": "Test.KeyWatcher"}]}]})";

constexpr Vector2 kStick{200, 200}, kJump{1100, 150}, kEmail{640, 500}, kPassword{640, 440};

}  // namespace

class PointersAndKeyboardTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        TypeRegistry::Global().Register<joystick::Joystick>();
        TypeRegistry::Global().Register<KeyWatcher>();
        Screen::SetResolution(1280, 720);
        Load("Hud", kHud);
        Take();
    }
    DeviceInput& devices() { return runtime->devices(); }
    const joystick::Joystick& stick() {
        return *Object("Canvas/Stick").GetComponent<joystick::Joystick>();
    }
    Vector2 knob() {
        return Object("Canvas/Stick/Knob").GetComponent<ScreenRect>()->screenPosition;
    }
    InputField& field(const char* path) { return *Object(path).GetComponent<InputField>(); }
    void Click(const Vector2& at) {
        devices().PointerDown(at);
        devices().PointerUp(at);
    }
};

TEST_F(PointersAndKeyboardTest, OneFingerHoldsTheStickWhileAnotherPressesAButton) {
    devices().TouchDown(0, kStick + Vector2(50, 0));
    Frames(1);
    EXPECT_TRUE(stick().IsHeld());
    EXPECT_EQ(stick().Direction(), Vector2(0.5f, 0.0f));
    EXPECT_EQ(knob(), kStick + Vector2(50, 0)) << "the knob follows the stick";

    // The second finger taps jump while the first drags the stick on.
    devices().TouchDown(1, kJump);
    devices().TouchMove(0, kStick + Vector2(0, 100));
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty());
    devices().TouchUp(1, kJump);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("say jump"));
    EXPECT_TRUE(stick().IsHeld());
    EXPECT_EQ(stick().Direction(), Vector2(0.0f, 1.0f));
    EXPECT_EQ(knob(), kStick + Vector2(0, 100));
    EXPECT_EQ(Object("Listener").GetComponent<KeyWatcher>()->touches, 2);  // one just ended

    // A second finger on the held stick (on its knob) does not take it over.
    devices().TouchDown(2, knob());
    devices().TouchMove(2, kStick + Vector2(-100, 0));
    Frames(1);
    EXPECT_EQ(stick().Direction(), Vector2(0.0f, 1.0f));

    // Lifting the finger that holds it lets go; the other finger still on it moves nothing.
    devices().TouchUp(0, kStick + Vector2(0, 100));
    Frames(1);
    EXPECT_FALSE(stick().IsHeld());
    EXPECT_EQ(stick().Direction(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(knob(), kStick) << "back in the middle";
    devices().TouchMove(2, kStick + Vector2(100, 0));
    Frames(1);
    EXPECT_FALSE(stick().IsHeld());
    devices().TouchUp(2, kStick);

    // A press on the centred knob is the stick's.
    devices().TouchDown(5, kStick);
    devices().TouchMove(5, kStick + Vector2(-100, 0));
    Frames(1);
    EXPECT_TRUE(stick().IsHeld());
    EXPECT_EQ(knob(), kStick + Vector2(-100, 0));
    devices().TouchUp(5, kStick);
    Frames(1);

    // A canceled finger lets go of the stick and clicks nothing; the mouse clicks as before.
    devices().TouchDown(3, kStick + Vector2(0, -50));
    devices().TouchDown(4, kJump);
    Frames(1);
    EXPECT_TRUE(stick().IsHeld());
    devices().TouchCancel(3, kStick);
    devices().TouchCancel(4, kJump);
    Frames(1);
    EXPECT_FALSE(stick().IsHeld());
    Click(kJump);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("say jump"));
}

// Touch controls are drawn from a finger's touch until the keyboard, the mouse or a controller
// follows; only their drawing follows, a hidden button still takes a press.
TEST_F(PointersAndKeyboardTest, TouchControlsShowFromATouchUntilTheKeyboardOrMouseFollows) {
    using Kind = DeviceEvent::Kind;
    struct Case {
        const char* what;
        DeviceEvent event;
        bool before, after;
    };
    const Case cases[] = {
        {"a finger comes down", {Kind::TouchDown}, false, true},
        {"a finger moves", {Kind::TouchMove}, true, true},
        {"a finger lifts", {Kind::TouchUp}, true, true},
        {"a key goes down", {Kind::Key, KeyCode::W, true}, true, false},
        {"a key comes up", {Kind::Key, KeyCode::W, false}, true, true},
        {"the mouse moves", {Kind::Mouse, KeyCode::None, false, {3, 0}}, true, false},
        {"no mouse movement", {Kind::Mouse}, true, true},
        {"a mouse press", {Kind::PointerDown}, true, false},
        {"a controller's stick", {Kind::Axis}, true, false},
        {"typing", {Kind::Text}, true, true},
        {"the window's size", {Kind::Window}, true, true},
        {"a finger after the mouse", {Kind::TouchDown}, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchControlsShownAfter(c.before, c.event), c.after) << c.what;

    // The layout marks the stick, its knob and the button, for the window to leave out.
    std::map<std::string, bool> marked;
    for (const InterfaceElement& e : Interface::Layout())
        marked[e.object->Path()] = e.touchControl;
    EXPECT_TRUE(marked.at("Canvas/Stick"));
    EXPECT_TRUE(marked.at("Canvas/Stick/Knob"));
    EXPECT_TRUE(marked.at("Canvas/Jump"));
    EXPECT_FALSE(marked.at("Canvas/Email"));

    // Through the device door.
    EXPECT_FALSE(Input::touchControlsShown());
    devices().TouchDown(0, kJump);
    Frames(1);
    EXPECT_TRUE(Input::touchControlsShown());
    devices().TouchUp(0, kJump);
    Frames(1);
    EXPECT_TRUE(Input::touchControlsShown());
    EXPECT_THAT(Take(), ElementsAre("say jump"));
    devices().MouseMotion(4, 0);
    Frames(1);
    EXPECT_FALSE(Input::touchControlsShown());
    Click(kJump);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("say jump"));
}

TEST_F(PointersAndKeyboardTest, KeysTypedIntoAFieldStayThere) {
    // D held before the field takes the keyboard is let go of cleanly.
    devices().Key(KeyCode::D, true);
    Frames(1);
    Click(kEmail);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("D down", "D up"));
    EXPECT_FALSE(runtime->input().GetKey(KeyCode::D));

    // Typing: the letters go into the field only (e would pick up, w would walk).
    for (const char* letter : {"w", "e"}) {
        devices().Key(static_cast<KeyCode>(letter[0]), true);
        devices().Text(letter);
        devices().Key(static_cast<KeyCode>(letter[0]), false);
    }
    devices().Key(KeyCode::D, false);  // the physical release of the old D
    Frames(1);
    EXPECT_EQ(field("Canvas/Email").text(), "we");
    EXPECT_THAT(Take(), IsEmpty());

    // Tab ends the edit and moves on to the next field; escape leaves it.
    devices().Key(KeyCode::Tab, true);
    devices().Text("pw");
    devices().Key(KeyCode::Escape, true);
    Frames(1);
    EXPECT_EQ(field("Canvas/Password").text(), "pw");
    EXPECT_EQ(Interface::FocusedField(), nullptr);
    EXPECT_THAT(Take(), ElementsAre("say we", "say pw"));

    // Out of the field the keyboard is the game's again: the escape still held comes up (the
    // game never saw it go down), the next one goes down.
    devices().Key(KeyCode::Escape, false);
    devices().Key(KeyCode::Tab, false);
    devices().Key(KeyCode::W, true);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("W down"));
    EXPECT_EQ(field("Canvas/Password").text(), "pw");

    // Return in a field ends the edit and is not the game's either.
    Click(kPassword);
    devices().Key(KeyCode::Return, true);
    devices().Submit();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("say pw", "W up"));
    devices().Key(KeyCode::Return, false);
    devices().Key(KeyCode::Return, true);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("return down"));
}
