/*
 * Plays scripted frames into InputState: raw key, mouse and touch events go in, Latch closes the
 * frame, and the getters are compared with what that frame should read. The getters show only
 * latched state, so the order of events, latch, read matters throughout. Key and touch cases are
 * tables of short strings, one pair a frame, and a case depends on its earlier frames. Axis tests
 * instead work out a value from the frame time. Key name lookup is tested at the end without any
 * input state.
 */
#include "engine/input/InputState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// At three units a second one frame moves a key axis by 3 / 60 = 0.05, the step the axis tests
// count in.
constexpr float kFrame = 1.0f / 60.0f;

// Each frame: the raw events before its latch ('d' down, 'u' up, in order) and what the frame
// reads ('h' held, 'd' went down, 'u' went up, '-' for each that is false).
struct Frame {
    std::string events;
    std::string reads;
};

// One scripted sequence, used by both the key and the touch tests, which each read the strings in
// their own notation. An empty events string still costs a latch, which is how held and ending
// states are observed.
struct KeyCase {
    const char* name;
    std::vector<Frame> frames;
};

TEST(InputStateTest, KeyWentDownHeldWentUpAcrossFrames) {
    // A tap inside one gap is spread over two frames so that neither edge is lost: "du" reads
    // "hd-", and its release comes out as "--u" on the next latch. If another "du" arrives in that
    // next gap, the first release and the second press share the frame, "hdu", and the second
    // release waits one frame more.
    const KeyCase cases[] = {
        {"press, hold, release",
         {{"d", "hd-"}, {"", "h--"}, {"", "h--"}, {"u", "--u"}, {"", "---"}}},
        {"press and release between two latches", {{"du", "hd-"}, {"", "--u"}, {"", "---"}}},
        {"repeated down events are one press", {{"d", "hd-"}, {"d", "h--"}, {"u", "--u"}}},
        {"release and press again while held", {{"d", "hd-"}, {"ud", "hdu"}, {"", "h--"}}},
        {"a second tap while the first one ends",
         {{"du", "hd-"}, {"du", "hdu"}, {"", "--u"}, {"", "---"}}},
        {"a tap, then a press that stays", {{"du", "hd-"}, {"d", "hdu"}, {"", "h--"}}},
        {"release without press", {{"u", "---"}}},
    };
    for (const KeyCase& c : cases) {
        // A fresh state for each case: some cases end with the key still held, and that would
        // swallow the next case's first press.
        InputState input;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            for (char e : c.frames[i].events)
                input.SetKey(KeyCode::F, e == 'd');
            input.Latch(kFrame);
            const std::string reads = {input.GetKey(KeyCode::F) ? 'h' : '-',
                                       input.GetKeyDown(KeyCode::F) ? 'd' : '-',
                                       input.GetKeyUp(KeyCode::F) ? 'u' : '-'};
            EXPECT_EQ(reads, c.frames[i].reads) << c.name << ", frame " << i;
        }
    }
    // All of them at once, each on its own key: a latch visits only the keys with something to
    // change, and no key may take another's edges or miss its own.
    InputState input;
    const size_t count = std::size(cases);
    auto keyOf = [](size_t i) { return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i); };
    // Five is the length of the longest case; a longer one needs this bound raised, or its last
    // frames go unchecked here.
    for (size_t frame = 0; frame < 5; ++frame) {
        for (size_t i = 0; i < count; ++i) {
            // A case that has run out gets no more events and is no longer read, though its key
            // may stay held while the others go on.
            if (frame >= cases[i].frames.size()) continue;
            for (char e : cases[i].frames[frame].events)
                input.SetKey(keyOf(i), e == 'd');
        }
        input.Latch(kFrame);
        for (size_t i = 0; i < count; ++i) {
            if (frame >= cases[i].frames.size()) continue;
            const KeyCode key = keyOf(i);
            const std::string reads = {input.GetKey(key) ? 'h' : '-',
                                       input.GetKeyDown(key) ? 'd' : '-',
                                       input.GetKeyUp(key) ? 'u' : '-'};
            EXPECT_EQ(reads, cases[i].frames[frame].reads)
                << cases[i].name << " beside the others, frame " << frame;
        }
    }
}

TEST(InputStateTest, EventsAfterTheLatchWaitForTheNextFrame) {
    InputState input;
    input.Latch(kFrame);
    input.SetKey(KeyCode::Space, true);
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));
    input.Latch(kFrame);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
}

TEST(InputStateTest, KeyAxisMovesAtThreeUnitsASecond) {
    // From 0 the axis needs 20 frames to reach 1. The loops run 25 so that the last five show it
    // stopping at the limit, and the exact comparisons after them rule out a leftover rounding
    // error.
    InputState input;
    input.SetKey(KeyCode::D, true);
    for (int frame = 1; frame <= 25; ++frame) {
        input.Latch(kFrame);
        EXPECT_NEAR(input.GetAxis("Horizontal"), std::min(1.0f, 0.05f * frame), 1e-5f) << frame;
    }
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);

    input.SetKey(KeyCode::D, false);
    for (int frame = 1; frame <= 25; ++frame) {
        input.Latch(kFrame);
        EXPECT_NEAR(input.GetAxis("Horizontal"), std::max(0.0f, 1.0f - 0.05f * frame), 1e-5f)
            << frame;
    }
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST(InputStateTest, KeyAxisSnapsOnTheOppositeKeyAndCancelsOnBoth) {
    InputState input;
    input.SetKey(KeyCode::UpArrow, true);
    for (int i = 0; i < 10; ++i)
        input.Latch(kFrame);
    EXPECT_NEAR(input.GetAxis("Vertical"), 0.5f, 1e-5f);

    // Both keys: the target is 0, so the axis falls back at the gravity rate without a snap.
    input.SetKey(KeyCode::S, true);
    input.Latch(kFrame);
    EXPECT_NEAR(input.GetAxis("Vertical"), 0.45f, 1e-5f);

    // Only the opposite key: snap to 0, then move on towards -1.
    input.SetKey(KeyCode::UpArrow, false);
    // Without the snap this would read 0.45 - 0.05 = 0.40; with it the axis restarts from 0 and
    // takes one step down.
    input.Latch(kFrame);
    EXPECT_NEAR(input.GetAxis("Vertical"), -0.05f, 1e-5f);
}

TEST(InputStateTest, KeyAxisDeadZoneAndFirstFrame) {
    InputState input;
    input.SetKey(KeyCode::A, true);
    // A frame of no duration moves nothing, even with the key down.
    input.Latch(0.0f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    input.Latch(0.0002f);  // -0.0006: inside the dead zone
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    // The dead zone hides the value only from the reader. The first -0.0006 has to be kept
    // underneath, or very short frames would never move the axis out of the zone.
    input.Latch(0.0002f);  // -0.0012
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.0012f, 1e-7f);
}

TEST(InputStateTest, DirectlySetAxisOverridesTheKeysUntilCleared) {
    InputState input;
    input.SetKey(KeyCode::LeftArrow, true);
    input.Latch(kFrame);
    input.SetAxis("Horizontal", 0.7f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.05f, 1e-5f);  // not before the next latch

    for (int i = 0; i < 3; ++i) {
        input.Latch(kFrame);
        EXPECT_EQ(input.GetAxis("Horizontal"), 0.7f);
    }

    // The keys kept driving the axis underneath.
    input.ClearAxisOverride("Horizontal");
    // Five latches have passed with the key down, one before the override, three under it and this
    // one: 5 * -0.05 = -0.25.
    input.Latch(kFrame);
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.25f, 1e-5f);

    // Directly set axes keep their value whatever the keys do; other names are unknown.
    EXPECT_FALSE(input.IsKnownAxis("Joystick X"));
    // An unknown name reads as 0 and does not throw, so IsKnownAxis is the way to tell it from an
    // axis at rest. Names are case-sensitive.
    EXPECT_EQ(input.GetAxis("Joystick X"), 0.0f);
    input.SetAxis("Joystick X", -0.3f);
    input.Latch(kFrame);
    EXPECT_TRUE(input.IsKnownAxis("Joystick X"));
    EXPECT_EQ(input.GetAxis("Joystick X"), -0.3f);
    EXPECT_TRUE(input.IsKnownAxis("Mouse Y"));
    EXPECT_FALSE(input.IsKnownAxis("horizontal"));
}

TEST(InputStateTest, MouseAxesAreThisFramesMovementTimesATenth) {
    InputState input;
    // Deltas within one gap add up before scaling: (30 + 20) * 0.1 = 5 and (-4 - 2) * 0.1 = -0.6.
    // A latch with no new movement reads 0 at once, with no decay.
    input.AddMouseDelta(30.0f, -4.0f);
    input.AddMouseDelta(20.0f, -2.0f);
    input.Latch(kFrame);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.6f);
    input.Latch(kFrame);
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.GetAxis("Mouse Y"), 0.0f);
}

// Touches: each frame's finger events ("d0:10" finger 0 down at x 10, "m" moves, "u" up, "c"
// cancel) and what the frame reads, one "finger phase dx" a touch in the order they came down.
TEST(InputStateTest, TouchPhasesAcrossFrames) {
    // Movement in the frame a touch begins is held over: down at 10 and moved to 14 reads "0B0",
    // and the 4 appears with the end, "0E4". Likewise a second down of finger 2, at 8 after 5,
    // counts as a move and shows as "2M3" a frame later. One finger id can appear twice in a
    // frame, once ending and once beginning.
    const KeyCase cases[] = {
        {"down, hold, move, lift",
         {{"d0:10", "0B0"}, {"", "0S0"}, {"m0:15", "0M5"}, {"u0:17", "0E2"}, {"", ""}}},
        {"a tap between two latches begins where it came down and ends in the next frame",
         {{"d0:10 m0:14 u0:14", "0B0"}, {"", "0E4"}, {"", ""}}},
        {"two fingers keep their order; a finger id comes back for a new finger",
         {{"d0:10 d1:50", "0B0 1B0"},
          {"u0:10", "0E0 1S0"},
          {"d0:30", "1S0 0B0"},
          {"c1:50", "1C0 0S0"}}},
        {"lifted and down again within one gap: the old touch ends as the new one begins",
         {{"d0:10", "0B0"}, {"u0:10 d0:20", "0E0 0B0"}, {"", "0S0"}}},
        {"events of fingers not down, or out of range, are ignored",
         {{"m3:5 u3:5 d10:5 d-1:5", ""}, {"d2:5 d2:8", "2B0"}, {"", "2M3"}}},
    };
    for (const KeyCase& c : cases) {
        InputState input;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            std::istringstream events(c.frames[i].events);
            for (std::string e; events >> e;) {
                // The finger number is whatever lies between the letter and the colon, so "d10:5"
                // gives 10 and "d-1:5" gives -1.
                const size_t colon = e.find(':');
                const int finger = std::stoi(e.substr(1, colon - 1));
                // Only x varies; the constant y must come back as position 7 and delta 0.
                const Vector2 at(std::stof(e.substr(colon + 1)), 7.0f);
                if (e[0] == 'd') input.TouchDown(finger, at);
                if (e[0] == 'm') input.TouchMove(finger, at);
                if (e[0] == 'u' || e[0] == 'c') input.TouchUp(finger, at, e[0] == 'c');
            }
            input.Latch(kFrame);
            std::string reads;
            for (int t = 0; t < input.touchCount(); ++t) {
                // The index is the place in the order of coming down, not the finger id.
                const Touch& touch = input.GetTouch(t);
                EXPECT_EQ(touch.position.y, 7.0f);
                EXPECT_EQ(touch.deltaPosition.y, 0.0f);
                // The phase's numeric value picks its letter, so this string has to follow the
                // order of the enumerators.
                reads += fmt::format("{}{}{}{:g}", t ? " " : "", touch.fingerId,
                                     "BMSEC"[static_cast<int>(touch.phase)], touch.deltaPosition.x);
            }
            EXPECT_EQ(reads, c.frames[i].reads) << c.name << ", frame " << i;
        }
    }
    InputState input;
    input.TouchDown(0, {1.0f, 1.0f});
    input.Latch(kFrame);
    // Valid indexes run from 0 to touchCount() - 1; with one touch, both neighbours of 0 must
    // throw.
    EXPECT_THROW(input.GetTouch(1), std::out_of_range);
    EXPECT_THROW(input.GetTouch(-1), std::out_of_range);
}

TEST(InputStateTest, KeyNames) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    };
    // Several keys answer to two spellings, such as "left shift" and "LeftShift". The casts pin
    // the numeric codes themselves, so renumbering the enumerators would fail here. A name has to
    // match as a whole: "f12" is a key, while "f13", "f01x" and "leftshift " with its trailing
    // space give no key.
    const Case cases[] = {
        {"f", KeyCode::F},
        {"F", KeyCode::F},
        {"z", static_cast<KeyCode>(122)},
        {"1", KeyCode::Alpha1},
        {"escape", static_cast<KeyCode>(27)},
        {"Escape", KeyCode::Escape},
        {"space", static_cast<KeyCode>(32)},
        {"return", static_cast<KeyCode>(13)},
        {"backspace", static_cast<KeyCode>(8)},
        {"tab", static_cast<KeyCode>(9)},
        {"up", KeyCode::UpArrow},
        {"UpArrow", KeyCode::UpArrow},
        {"left shift", KeyCode::LeftShift},
        {"LeftShift", KeyCode::LeftShift},
        {"f12", KeyCode::F12},
        {"Alpha0", KeyCode::Alpha0},
        {"[3]", KeyCode::Keypad3},
        {"mouse 0", KeyCode::Mouse0},
        {"", std::nullopt},
        {"ff", std::nullopt},
        {"f13", std::nullopt},
        {"f01x", std::nullopt},
        {"leftshift ", std::nullopt},
        {"!", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFromName(c.name), c.key) << '"' << c.name << '"';
}

}  // namespace
}  // namespace engine
