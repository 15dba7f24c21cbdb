// Media models: audio playback by the game clock, the animator's parameters and states, and
// materials shared by name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshRenderer.h"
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

    // A stopped clock holds the clip where it is.
    source.loop = false;
    source.Play();
    Time::SetTimeScale(0.0f);
    Frames(1);
    float position = source.time();
    Frames(10);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), position);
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
