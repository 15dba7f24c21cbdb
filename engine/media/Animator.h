#pragma once
/// An animator: a small state machine of named animation states, driven by bool, trigger and
/// float parameters, that poses the bones under its object from the clips of a model file.
/// Scene data lists the parameters, the states and the transitions:
///
///     {"type": "Animator", "model": "models/maria.glb", "cullingMode": "CullUpdateTransforms",
///      "parameters": [{"name": "isHide", "type": "Bool"}, {"name": "playSet", "type": "Trigger"},
///                     {"name": "speed", "type": "Float"}],
///      "states": [{"name": "Move", "blendParameter": "speed", "loop": true,
///                  "motions": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk",
///                  "threshold": 1.5},
///                              {"clip": "Run", "threshold": 4.5}]},
///                 {"name": "Hide", "clip": "Hide", "speed": 2},
///                 {"name": "Wait", "length": 0.5}],
///      "transitions": [{"from": "Move", "to": "Hide", "parameter": "isHide", "value": true,
///                       "duration": 0.25},
///                      {"from": "Hide", "to": "Move", "exitTime": 1},
///                      {"from": "Move", "to": "Wait", "parameter": "speed", "mode": "Less",
///                       "threshold": 0.1}],
///      "state": "Move"}
///
/// The rules:
/// - It starts in "state" when scene data gives one, else in the first state, when it is first
///   enabled on an active object; disabling keeps the state it was in.
/// - A state plays a `clip` of the `model` file, whose length is the clip's (read from the file);
///   or a 1-D blend of `motions` by its float `blendParameter`: the two motions whose thresholds
///   bracket the parameter share the weight linearly (below the first or above the last, that one
///   alone), all played at the same normalised time, the state's length the weighted mean of
///   theirs; or, with neither, nothing, for `length` seconds. `speed` scales how fast its time
///   runs. A clip the model lacks is an error in the log once, and the state then poses nothing.
/// - A transition leaves "from" (empty: any state) for "to" when its condition holds: its bool
///   parameter equals "value", or its trigger is set (which the transition then uses up), or its
///   float parameter is above ("mode": "Greater") or below ("Less") "threshold"; and, with an
///   "exitTime" above 0, the state has played that many lengths. Transitions are tried in order,
///   at once after every parameter change, on being enabled and again every frame, only while
///   the animator is enabled on an active object; each try takes the first transition that holds
///   (at most one); a transition never leads to the state already playing.
/// - A transition with a `duration` cross-fades: for that many seconds the pose blends from the
///   state it left (which plays on) to the state entered, whose weight rises linearly from 0 to 1.
///   The animator is in the entered state from the transition on: currentState, IsInState and
///   normalizedTime read it, and its time starts at 0.
/// - Time runs by the game clock only while the animator is enabled on an active object:
///   disabling the animator (or deactivating its object) pauses states and fades where they are,
///   and they go on from there when enabled again. So exit times and the normalised time count
///   only the time the animator was running.
/// - Poses are written after the routines of each frame, before the after-per-frame handlers,
///   onto the objects under the animator named as the clip's nodes, on the game clock. With
///   `cullingMode` "AlwaysAnimate" (the default) every frame; with "CullUpdateTransforms" only in
///   frames that a window draws where the main camera sees one of the skinned renderers under it
///   (its states run on either way), so a character nobody sees costs no pose, and a run without
///   a window poses none. A state dump poses every animator first, so dumps of a headless run and
///   of a window hold the same bones. Bones whose position game code reads every frame need
///   "AlwaysAnimate"; code that reads one now and then (a muzzle under a hand, at a shot) calls
///   PoseAbove(muzzle) first, which poses the animators above it now, seen or not.
/// - A trigger stays set until a transition uses it or ResetTrigger clears it.
/// - Setting or reading a parameter that the animator does not have logs a warning and does
///   nothing (reads false or 0), as does a parameter of another kind.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/media/Model.h"

namespace engine {

class SkinnedMeshRenderer;

class Animator : public Component {
  public:
    enum class ParameterType { Bool, Trigger, Float };
    enum class CullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1 };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        /// A bool's value, or whether a trigger is set.
        bool value = false;
        /// A float's value.
        float floatValue = 0.0f;
        static void Describe(RecordBuilder<Parameter>& r);
    };

    /// One clip of a blend, and the parameter value at which it plays alone.
    struct Motion {
        std::string clip;
        float threshold = 0.0f;
        static void Describe(RecordBuilder<Motion>& r);
    };

    struct State {
        std::string name;
        /// Seconds of one play: the clip's length once the model is read, else as set.
        float length = 1.0f;
        bool loop = false;
        /// The model's clip it plays ("" for none).
        std::string clip;
        float speed = 1.0f;
        /// A 1-D blend of `motions` by this float parameter ("" for none).
        std::string blendParameter;
        std::vector<Motion> motions;
        static void Describe(RecordBuilder<State>& r);
    };

    struct Transition {
        enum class Mode { Equals = 0, Greater = 1, Less = 2 };
        /// The state it leaves; empty for any state.
        std::string from;
        std::string to;
        /// The parameter of its condition; empty for none.
        std::string parameter;
        /// The value a bool parameter must have.
        bool value = true;
        /// For a float parameter: above or below `threshold`.
        Mode mode = Mode::Equals;
        float threshold = 0.0f;
        /// Above 0: the state must have played this many lengths first.
        float exitTime = 0.0f;
        /// Seconds of the cross-fade into `to` (0: at once).
        float duration = 0.0f;
        static void Describe(RecordBuilder<Transition>& r);
    };

    CullingMode cullingMode = CullingMode::AlwaysAnimate;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Switches to a state at once (a warning when there is none of that name).
    void Play(const std::string& stateName);
    /// Cross-fades into a state over `seconds`.
    void CrossFade(const std::string& stateName, float seconds);

    /// Replaces its states (an animator made in code); the first plays once it is played.
    void SetStates(std::vector<State> states);

    /// The model file its clips come from ("" for none).
    const std::string& model() const { return modelPath_; }
    /// Throws std::invalid_argument naming the file when it cannot be read.
    void SetModel(std::string path);

    /// The state it plays ("" before it first starts, or without states).
    const std::string& currentState() const { return state_; }
    bool IsInState(std::string_view stateName) const { return state_ == stateName; }
    /// How many lengths of the current state have played since it began (game time while
    /// running; see the rules above).
    float normalizedTime() const;
    /// The state a cross-fade is leaving ("" when none runs).
    const std::string& fadingFrom() const { return fromState_; }
    /// The entered state's share of the pose, 0..1 (1 when no cross-fade runs).
    float transitionWeight() const;
    /// Each motion's weight in a blend state at the current parameter value (empty for a state
    /// without motions).
    std::vector<float> BlendWeights(const std::string& stateName) const;

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }

    /// Writes the pose of this frame onto the bones (the runtime's pose step; see the rules);
    /// `always` poses it whatever its culling mode says.
    void WritePose(bool always = false);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Animator>& t);

  private:
    struct Sample;
    Parameter* Find(std::string_view name, ParameterType type, const char* call);
    const State* FindState(std::string_view name) const;
    void Enter(const std::string& stateName, float fadeSeconds);
    /// Follows the transitions whose conditions hold.
    void Evaluate();
    bool Holds(const Transition& transition);
    /// Seconds the animator has run (enabled and active) since it was made.
    double RunClock() const;
    /// A state's normalised time after it has run `played` seconds.
    float NormalizedAt(const State& state, double played, float phase) const;
    float StateLength(const State& state) const;
    void ResolveClips();
    const ModelClip* Clip(const std::string& name) const;
    /// Adds a state's pose at `normalized`, weighted, into the pose being built.
    void AccumulateState(const State& state, float normalized, float weight);
    void AccumulateClip(const ModelClip& clip, float seconds, float weight);
    /// Whether the main camera sees a skinned renderer under it.
    bool SeenByMainCamera() const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::string state_;
    std::string modelPath_;
    std::shared_ptr<const Model> model_;
    bool clipsResolved_ = false;

    // Time: the run clock, and where the current state and a fade began on it.
    double ranBefore_ = 0.0;
    double resumedAt_ = 0.0;
    bool running_ = false;
    bool entered_ = false;  // has begun playing its first state
    double stateStart_ = 0.0;
    float phase_ = 0.0f;    // a blend state's normalised time, summed frame by frame
    double phaseAt_ = 0.0;  // the run clock it was last summed at
    std::string fromState_;
    double fromStart_ = 0.0;
    float fromPhase_ = 0.0f;
    double fromPhaseAt_ = 0.0;
    double fadeStart_ = 0.0;
    float fadeSeconds_ = 0.0f;

    // The pose being built: a slot per animated bone.
    struct BoneSlot {
        Ref<Transform> bone;
        Vector3 translation{0.0f}, scale{0.0f};
        glm::vec4 rotation{0.0f};
        float weightT = 0.0f, weightR = 0.0f, weightS = 0.0f;
        Vector3 restTranslation{0.0f}, restScale{1.0f};
        Quaternion restRotation = kIdentity;
    };
    std::vector<BoneSlot> slots_;
    /// For each of the model's clips, each channel's slot (-1: no bone of that name).
    std::vector<std::vector<int>> channelSlots_;
    /// The skinned renderers under it, for the camera's test.
    std::vector<Ref<SkinnedMeshRenderer>> renderers_;
    uint64_t boundVersion_ = ~uint64_t{0};
    void BindSlots();
};

/// Writes this frame's pose of every animator on `transform`'s object and above it, whatever
/// their culling mode, so that a bone (or a thing held by one) read now stands where this frame's
/// pose puts it, in a run without a window as in one.
void PoseAbove(const Transform& transform);

/// Every live animator of a run, posed in the runtime's pose step.
class AnimatorPoses {
  public:
    void Add(Animator* animator);
    void Remove(Animator* animator);
    /// Poses every animator that is enabled on an active object (`always`: culled ones too).
    void WriteAll(bool always);
    bool hooked = false;

  private:
    std::vector<Animator*> animators_;
};

}  // namespace engine
