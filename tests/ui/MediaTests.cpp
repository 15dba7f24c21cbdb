// Media models: audio playback in real seconds, one-shots, what the listener hears, the animator's
// parameters, states and state time, materials shared by name, and what dumps show of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/media/Animator.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SpatialSound.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;

class MediaTest : public testing_support::RuntimeTest {};

TEST_F(MediaTest, AudioPlaysForItsLengthAndARestartCutsOff) {
    SetFrameTime(0.25);
    Load("Audio", R"({"objects": [{"name": "Voice", "components": [{"type": "AudioSource",
        "playOnAwake": false, "clip": {"clip": "Welcome", "length": 1.0}}]}]})");
    auto& source = *Object("Voice").GetComponent<AudioSource>();
    EXPECT_FALSE(source.isPlaying());

    source.Play();  // at 0
    Frames(3);      // 0.75
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.75f);
    source.clip = AudioClip{"Long", 2.0f};
    source.Play();  // from the start again, at 0.75
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    Frames(7);  // 2.5: the first clip would have ended long ago
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.playingClip().name, "Long");
    Frames(1);  // 2.75 = 0.75 + 2: ended
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.Play();
    Frames(20);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());

    // Audio plays in real seconds: a stopped game clock neither holds nor slows it.
    source.loop = false;
    source.Play();
    Time::SetTimeScale(0.0f);
    Frames(1);
    const double clock = runtime->time();
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    Frames(6);  // 1.75 s of real time: still within the 2 s clip
    EXPECT_EQ(runtime->time(), clock);
    EXPECT_FLOAT_EQ(source.time(), 1.75f);
    Frames(1);
    EXPECT_FALSE(source.isPlaying());

    // Another clip given to a playing source stops it; the same clip again does not.
    Time::SetTimeScale(1.0f);
    source.Play();
    source.clip = AudioClip{"Long", 2.0f};
    EXPECT_TRUE(source.isPlaying());
    source.clip = AudioClip{"Welcome", 1.0f};
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.playingClip(), AudioClip{});
    source.clip = AudioClip{"Long", 2.0f};  // and giving the first back does not restart it
    EXPECT_FALSE(source.isPlaying());
    // Also when nothing reads the source in between: the frame notices.
    source.Play();
    source.clip = AudioClip{"Welcome", 1.0f};
    Frames(1);
    source.clip = AudioClip{"Long", 2.0f};
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(MediaTest, AudioOnDisabledSourceDoesNotPlay) {
    Load("Audio", R"({"objects": [{"name": "Voice", "components": [{"type": "AudioSource",
        "clip": {"clip": "Hello", "length": 3}}]}]})");
    auto& source = *Object("Voice").GetComponent<AudioSource>();
    EXPECT_TRUE(source.isPlaying());  // played on being enabled
    Object("Voice").SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(LogHas(LogLevel::Warning, "Can not play a disabled audio source"));
}

TEST_F(MediaTest, OneShotsOverlapTheClipAndEachOtherUntilTheyEndOrStop) {
    SetFrameTime(0.25);
    Load("Gun", R"({"objects": [{"name": "Gun", "components": [{"type": "AudioSource",
        "playOnAwake": false, "loop": true, "clip": {"clip": "Hum", "length": 1.0}}]}]})");
    auto& source = *Object("Gun").GetComponent<AudioSource>();
    auto serials = [&] {
        std::vector<uint64_t> out;
        for (const auto& shot : source.oneShots())
            out.push_back(shot.serial);
        return out;
    };
    const AudioClip bang{"Bang", 0.6f};
    source.Play();
    source.PlayOneShot(bang, 0.5f);  // at 0, to 0.6
    Frames(1);
    source.PlayOneShot(bang);  // at 0.25, to 0.85
    source.Play();             // restarting the clip cuts off neither
    EXPECT_THAT(serials(), testing::ElementsAre(1u, 2u));
    EXPECT_FLOAT_EQ(source.oneShots()[0].volumeScale, 0.5f);
    EXPECT_EQ(source.oneShots()[1].clip, bang);
    source.clip = AudioClip{"Other", 1.0f};  // stops the clip only
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShots().size(), 2u);
    // In real seconds, like the clip.
    Time::SetTimeScale(0.0f);
    Frames(2);  // 0.75
    EXPECT_THAT(serials(), testing::ElementsAre(2u));
    Frames(1);  // 1.0
    EXPECT_TRUE(source.oneShots().empty());

    // Stop and deactivation end them; a disabled source or a missing clip plays none.
    source.PlayOneShot(bang);
    source.PlayOneShot(bang);
    source.Stop();
    EXPECT_TRUE(source.oneShots().empty());
    source.PlayOneShot(bang);
    Object("Gun").SetActive(false);
    EXPECT_TRUE(source.oneShots().empty());
    source.PlayOneShot(bang);
    EXPECT_TRUE(source.oneShots().empty());
    EXPECT_TRUE(LogHas(LogLevel::Warning, "Can not play a disabled audio source (Gun)"));
    Object("Gun").SetActive(true);
    source.PlayOneShot(AudioClip{});
    EXPECT_TRUE(source.oneShots().empty());
    EXPECT_TRUE(LogHas(LogLevel::Warning, "PlayOneShot was given no clip (Gun)"));
    source.PlayOneShot(bang);
    EXPECT_THAT(serials(), testing::ElementsAre(6u));  // numbered on, never reused

    // The ended ones' places are taken by later ones, which still come after the ones playing.
    const AudioClip tick{"Tick", 0.2f};
    source.PlayOneShot(tick);  // 7, to 1.2
    source.PlayOneShot(bang);  // 8, to 1.6
    Frames(1);                 // 1.25
    source.PlayOneShot(tick);  // 9, to 1.45
    EXPECT_THAT(serials(), testing::ElementsAre(6u, 8u, 9u));
    EXPECT_EQ(source.oneShots()[2].clip, tick);
    EXPECT_EQ(source.oneShotsStarted(), 9u);
    EXPECT_EQ(source.lastOneShot(), tick);
}

// The listener at the origin with its right axis along +x.
TEST(SpatialSoundTest, DistanceRollsOffAndSideAndBlendShareTheEars) {
    struct Case {
        const char* what;
        SpatialSettings settings;  // volume, spatialBlend, minDistance, maxDistance
        Vector3 at;
        bool listening;
        float left, right;
    };
    const float side = 0.5f * (1.0f - std::sqrt(0.5f));  // 2 m away, 45 degrees to the right
    for (const Case& c : {
             Case{"2D, far", {0.8f, 0.0f, 1, 500}, {300, 0, 0}, true, 0.8f, 0.8f},
             Case{"3D, nothing listens", {0.8f, 1.0f, 1, 500}, {300, 0, 0}, false, 0.8f, 0.8f},
             Case{"3D within minDistance", {1, 1, 1, 500}, {0, 0, 0.5f}, true, 1, 1},
             Case{"3D at the listener", {1, 1, 1, 500}, {0, 0, 0}, true, 1, 1},
             Case{"3D ahead at 4 m", {1, 1, 1, 500}, {0, 0, 4}, true, 0.25f, 0.25f},
             Case{
                 "3D behind at 8 m, minDistance 2", {1, 1, 2, 500}, {0, 0, -8}, true, 0.25f, 0.25f},
             Case{"3D above at 4 m", {1, 1, 1, 500}, {0, 4, 0}, true, 0.25f, 0.25f},
             Case{"3D at maxDistance", {1, 1, 1, 50}, {0, 0, 50}, true, 0.02f, 0.02f},
             Case{"3D beyond maxDistance", {1, 1, 1, 50}, {0, 0, 5000}, true, 0.02f, 0.02f},
             Case{"3D on the right", {1, 1, 1, 500}, {2, 0, 0}, true, 0.0f, 0.5f},
             Case{"3D on the left", {1, 1, 1, 500}, {-2, 0, 0}, true, 0.5f, 0.0f},
             Case{
                 "3D ahead right", {1, 1, 1, 500}, {1.41421356f, 0, 1.41421356f}, true, side, 0.5f},
             Case{"half 3D on the right", {1, 0.5f, 1, 500}, {2, 0, 0}, true, 0.5f, 0.75f},
             Case{"blend above 1 is 3D", {1, 3, 1, 500}, {2, 0, 0}, true, 0.0f, 0.5f},
             Case{"minDistance 0 at the listener", {1, 1, 0, 500}, {0, 0, 0}, true, 1, 1},
         }) {
        EarGains g = SpatialGains(c.settings, c.at, c.listening, {0, 0, 0}, {1, 0, 0});
        EXPECT_NEAR(g.left, c.left, 1e-4f) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-4f) << c.what;
    }
}

TEST_F(MediaTest, TheSceneListenerHearsFromItsPlaceAndTurn) {
    Load("Ears", R"({"objects": [
        {"name": "Gun", "position": [0, 0, -3], "components": [{"type": "AudioSource",
            "volume": 0.5, "spatialBlend": 1, "playOnAwake": false}]},
        {"name": "Ears", "rotation": [0, 90, 0], "components": [{"type": "AudioListener"}]}]})");
    const auto& gun = *Object("Gun").GetComponent<AudioSource>();
    // Turned to face +x, the listener has the gun 3 m to its right...
    const EarGains turned = SpatialGains(gun, AudioListener::main(), 0.5f);
    EXPECT_NEAR(turned.left, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.right, 0.25f / 3.0f, 1e-6f);
    // ...and with no listener enabled the gun is heard as 2D.
    Object("Ears").GetComponent<AudioListener>()->SetEnabled(false);
    EXPECT_EQ(AudioListener::main(), nullptr);
    EXPECT_EQ(SpatialGains(gun, nullptr), (EarGains{0.5f, 0.5f}));
}

TEST_F(MediaTest, AnimatorFollowsBoolTriggerAndExitTimeTransitions) {
    SetFrameTime(0.125);
    Load("Anim", R"({"objects": [{"name": "Rig", "components": [{"type": "Animator",
        "parameters": [{"name": "isHide", "type": "Bool"}, {"name": "playSet", "type": "Trigger"}],
        "states": [{"name": "Idle"}, {"name": "Hidden"}, {"name": "Splash", "length": 0.5}],
        "transitions": [
            {"from": "Idle", "to": "Hidden", "parameter": "isHide", "value": true},
            {"from": "Hidden", "to": "Idle", "parameter": "isHide", "value": false},
            {"to": "Splash", "parameter": "playSet"},
            {"from": "Splash", "to": "Idle", "exitTime": 1}]}]}]})");
    auto& animator = *Object("Rig").GetComponent<Animator>();
    EXPECT_EQ(animator.currentState(), "Idle");

    animator.SetBool("isHide", true);
    EXPECT_TRUE(animator.GetBool("isHide"));
    EXPECT_EQ(animator.currentState(), "Hidden");

    animator.SetTrigger("playSet");  // from any state; the transition uses the trigger up
    EXPECT_EQ(animator.currentState(), "Splash");
    EXPECT_FALSE(animator.parameters()[1].value);
    Frames(3);  // 0.375 s of a 0.5 s state
    EXPECT_EQ(animator.currentState(), "Splash");
    Frames(1);
    EXPECT_EQ(animator.currentState(), "Idle");
    Frames(1);  // isHide is still true: one transition a frame
    EXPECT_EQ(animator.currentState(), "Hidden");

    // A disabled animator keeps its parameters but moves only once enabled again.
    animator.SetEnabled(false);
    animator.SetBool("isHide", false);
    animator.SetTrigger("playSet");
    EXPECT_EQ(animator.currentState(), "Hidden");
    animator.SetEnabled(true);
    EXPECT_EQ(animator.currentState(), "Idle");  // the first transition that holds
    Frames(1);                                   // the trigger waited
    EXPECT_EQ(animator.currentState(), "Splash");

    animator.ResetTrigger("playSet");
    animator.SetBool("missing", true);
    EXPECT_FALSE(animator.GetBool("playSet"));  // a trigger, not a bool
    EXPECT_TRUE(LogHas(LogLevel::Warning, "parameter 'missing' does not exist"));
    EXPECT_TRUE(LogHas(LogLevel::Warning, "parameter 'playSet' of Rig is a Trigger, not a Bool"));
}

TEST_F(MediaTest, AMaterialNamedInTwoPlacesIsOneMaterial) {
    Load("Glow", R"({"objects": [
        {"name": "Body", "components": [{"type": "MeshRenderer", "material": {"material": "Glow"}}]},
        {"name": "Cape", "components": [{"type": "MeshRenderer", "material": {"material": "Glow"}},
                                        {"type": "LineRenderer"}]}]})");
    auto& body = *Object("Body").GetComponent<MeshRenderer>();
    auto& cape = *Object("Cape").GetComponent<MeshRenderer>();
    Material& glow = Material::Named(*runtime, "Glow");

    glow.EnableKeyword("_EMISSION");
    EXPECT_TRUE(body.sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(cape.sharedMaterial()->IsKeywordEnabled("_EMISSION"));

    // A renderer's own copy starts from the shared settings and changes alone.
    Ref<Material> own = cape.material();
    own->DisableKeyword("_EMISSION");
    EXPECT_EQ(own->name(), "Glow (Instance)");
    EXPECT_TRUE(body.sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(cape.materialInUse()->IsKeywordEnabled("_EMISSION"));

    // Without a material, reaching through it is the runtime's missing-reference failure.
    auto* line = Object("Cape").GetComponent<LineRenderer>();
    EXPECT_THROW(line->sharedMaterial()->EnableKeyword("_EMISSION"), MissingReferenceError);
    EXPECT_EQ(line->material(), nullptr);

    // Another run has its own materials.
    Runtime other;
    EXPECT_FALSE(Material::Named(other, "Glow").IsKeywordEnabled("_EMISSION"));
}

TEST_F(MediaTest, LinePointsOutsideTheListAreRefused) {
    auto& line = runtime->CreateObject("Line").AddComponent<LineRenderer>();
    ASSERT_EQ(line.positionCount(), 2);
    line.SetPosition(0, Vector3(19.8f, 0, 0));
    line.SetPosition(2, Vector3(1, 1, 1));
    EXPECT_EQ(line.GetPosition(0).x, 19.8f);
    EXPECT_EQ(line.GetPosition(-1), Vector3(0.0f));
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 2u);
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), Vector3(0.0f));
}

TEST_F(MediaTest, AnAnimatorsStateTimeStandsStillWhileItDoesNotRun) {
    SetFrameTime(0.25);
    Load("Anim", R"({"objects": [{"name": "Rig", "components": [{"type": "Animator",
        "states": [{"name": "Swing", "length": 2}, {"name": "Rest"}],
        "transitions": [{"from": "Swing", "to": "Rest", "exitTime": 1}]}]}]})");
    auto& animator = *Object("Rig").GetComponent<Animator>();
    Frames(2);  // 0.5 s of 2
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.25f);
    struct Pause {
        const char* how;
        std::function<void(bool)> run;
    };
    const Pause pauses[] = {
        {"animator disabled", [&](bool on) { animator.SetEnabled(on); }},
        {"object inactive", [&](bool on) { Object("Rig").SetActive(on); }},
    };
    float expected = 0.25f;
    for (const Pause& p : pauses) {
        SCOPED_TRACE(p.how);
        p.run(false);
        Frames(8);  // 2 s that do not count
        EXPECT_FLOAT_EQ(animator.normalizedTime(), expected);
        EXPECT_EQ(animator.currentState(), "Swing");
        p.run(true);
        Frames(1);
        expected += 0.125f;
        EXPECT_FLOAT_EQ(animator.normalizedTime(), expected);
    }
    Frames(4);  // 1 s more: 2 s of running in all
    EXPECT_EQ(animator.currentState(), "Rest");
}

TEST_F(MediaTest, DumpsShowWhatPlaysAndHowGroupsCombine) {
    SetFrameTime(0.25);
    Load("Show", R"({"objects": [
        {"name": "Voice", "components": [{"type": "AudioSource",
            "clip": {"clip": "Hello", "length": 3}}]},
        {"name": "Rig", "components": [{"type": "Animator", "states": [{"name": "A", "length": 4}]}]},
        {"name": "Hud", "components": [{"type": "CanvasGroup", "alpha": 0.5}], "children": [
            {"name": "Panel", "components": [
                {"type": "CanvasGroup", "alpha": 0.5, "interactable": false}]}]}]})");
    Frames(4);  // 1 s
    auto fields = [&](const std::string& path) {
        return DumpObject(Object(path))["components"][0]["fields"];
    };
    EXPECT_EQ(fields("Voice")["isPlaying"], true);
    EXPECT_EQ(fields("Voice")["time"], 1.0);
    EXPECT_EQ(fields("Voice")["playingClip"], Json::parse(R"({"clip": "Hello", "length": 3.0})"));
    EXPECT_EQ(fields("Rig")["normalizedTime"], 0.25);
    EXPECT_EQ(fields("Hud/Panel")["effectiveAlpha"], 0.25);
    EXPECT_EQ(fields("Hud/Panel")["effectiveInteractable"], false);
    EXPECT_EQ(fields("Hud")["effectiveInteractable"], true);

    // The runtime's own state cannot be written by a scene.
    library.AddScene("Bad", R"({"objects": [{"name": "V", "components": [
        {"type": "AudioSource", "isPlaying": true}]}]})");
    auto problems = SceneLoader::Check(library, "Bad", false);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0].ToString(),
                testing::HasSubstr("isPlaying: 'isPlaying' is kept by the runtime"));
}
