// The window's events as SDL gives them, turned into the runtime's device input: fingers become
// touches with small finger ids in window pixels from the bottom left, and SDL's own copies of a
// finger as the mouse (and of the mouse as a finger) are heard once only. No window is opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/InputFeed.h"
#include "engine/render/Screen.h"
#include "packages/joystick/Joystick.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The stick at the bottom left, the jump button at the bottom right (window pixels).
const char* kHud = R"({"name": "Hud", "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Stick", "components": [{"type": "ScreenRect", "screenPosition": [200, 200],
            "size": [200, 200]}, {"type": "Image"}, {"type": "Joystick"}]},
        {"name": "Jump", "components": [{"type": "ScreenRect", "screenPosition": [1100, 150],
            "size": [100, 100]}, {"type": "Image"}, {"type": "Button", "onClick": [
                {"ref": "Listener", "component": "Test.Probe", "method": "Ping"}]}]}]},
    {"name": "Listener", "components": [{"type": "Test.Probe"}]}]})";

/// A finger event at window pixels from the bottom left (SDL counts fractions from the top).
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x / kWidth;
    event.tfinger.y = 1.0f - y / kHeight;
    return event;
}

/// A mouse button event at window pixels from the bottom left; `which` is SDL_TOUCH_MOUSEID for
/// SDL's copy of a finger.
SDL_Event MouseButton(Uint32 type, float x, float y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<Sint32>(x);
    event.button.y = static_cast<Sint32>(kHeight - y);
    return event;
}

/// SDL's fractions come back to pixels within a rounding.
testing::AssertionResult Near(const Vector2& actual, const Vector2& expected) {
    if (glm::length(actual - expected) < 1e-3f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                       << expected.x << ", " << expected.y << ")";
}

}  // namespace

class InputFeedTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        TypeRegistry::Global().Register<joystick::Joystick>();
        Screen::SetResolution(kWidth, kHeight);
        Load("Hud", kHud);
        Take();
        feed = std::make_unique<client::InputFeed>(*runtime);
    }
    void Feed(const SDL_Event& event) { feed->Feed(event, kWidth, kHeight, false); }
    /// Runs a frame; returns the listener's pings in it.
    int FramePings() {
        runtime->Frame();
        auto events = Take();
        return static_cast<int>(std::count(events.begin(), events.end(), "Listener.Ping"));
    }
    const joystick::Joystick& stick() {
        return *Object("Canvas/Stick").GetComponent<joystick::Joystick>();
    }

    std::unique_ptr<client::InputFeed> feed;
};

TEST_F(InputFeedTest, FingersAreTouchesHeardOnceAndCanceledWithTheFocus) {
    // Two fingers with SDL's large ids, each followed by SDL's mouse copy of it.
    Feed(Finger(SDL_FINGERDOWN, 7001, 250, 200));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 250, 200, SDL_TOUCH_MOUSEID));
    Feed(Finger(SDL_FINGERDOWN, 9002, 1100, 150));
    EXPECT_EQ(FramePings(), 0);
    const InputState& input = runtime->input();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_TRUE(Near(input.GetTouch(0).position, {250, 200}));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_TRUE(stick().IsHeld());
    EXPECT_FALSE(input.GetKey(KeyCode::Mouse0));  // a finger is not the mouse

    // The second finger taps jump (its mouse copy would click it a second time) while the first
    // drags the stick.
    Feed(Finger(SDL_FINGERMOTION, 7001, 200, 300));
    Feed(Finger(SDL_FINGERUP, 9002, 1100, 150));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1100, 150, SDL_TOUCH_MOUSEID));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 1100, 150, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(FramePings(), 1);
    EXPECT_TRUE(Near(stick().Direction(), {0, 1}));
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Near(input.GetTouch(0).deltaPosition, {-50, 100}));
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);

    // A new finger takes the lowest free id; SDL's touches made of the mouse are no fingers.
    Feed(Finger(SDL_FINGERDOWN, 4, 600, 600));
    Feed(Finger(SDL_FINGERDOWN, 0, 1100, 150, SDL_MOUSE_TOUCHID));
    runtime->Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);

    // The window loses the focus: every finger is canceled and lets go of the stick.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Feed(focus);
    runtime->Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_FALSE(stick().IsHeld());
    Feed(Finger(SDL_FINGERUP, 7001, 200, 300));  // its late release finds nothing
    runtime->Frame();
    EXPECT_EQ(input.touchCount(), 0);

    // The mouse itself clicks as before, and is the mouse button.
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1100, 150));
    EXPECT_EQ(FramePings(), 0);
    EXPECT_TRUE(input.GetKey(KeyCode::Mouse0));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 1100, 150));
    EXPECT_EQ(FramePings(), 1);
}
