#pragma once
/// An animator: a small state machine of named animation states, driven by boolean and trigger
/// parameters. Scene data lists the parameters, the states and the transitions:
///
///     {"type": "Animator",
///      "parameters": [{"name": "isHide", "type": "Bool"}, {"name": "playSet", "type": "Trigger"}],
///      "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Hide", "length": 0.5}],
///      "transitions": [{"from": "Idle", "to": "Hide", "parameter": "isHide", "value": true},
///                      {"from": "Hide", "to": "Idle", "exitTime": 1}],
///      "state": "Idle"}
///
/// The rules:
/// - It starts in "state" when scene data gives one, else in the first state, when it is first
///   enabled on an active object; disabling keeps the state it was in.
/// - A transition leaves "from" (empty: any state) for "to" when its condition holds: its bool
///   parameter equals "value", or its trigger is set (which the transition then uses up), and,
///   with an "exitTime" above 0, the state has played that many lengths. Transitions are tried in
///   order, at once after every parameter change, on being enabled and again every frame, only
///   while the animator is enabled on an active object; each try takes the first transition that
///   holds (at most one); a transition never leads to the state already playing.
/// - A state's time runs by the game clock only while the animator is enabled on an active
///   object: disabling the animator (or deactivating its object) pauses it where it is, and it
///   goes on from there when enabled again; the state is kept. So exit times and the normalised
///   time count only the time the animator was running.
/// - A trigger stays set until a transition uses it or ResetTrigger clears it.
/// - Setting or reading a parameter that the animator does not have logs a warning and does
///   nothing (reads false), as does a parameter of the other kind.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class Animator : public Component {
  public:
    enum class ParameterType { Bool, Trigger };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        /// A bool's value, or whether a trigger is set.
        bool value = false;
        static void Describe(RecordBuilder<Parameter>& r);
    };

    struct State {
        std::string name;
        /// Seconds of one play of the state's animation.
        float length = 1.0f;
        bool loop = false;
        static void Describe(RecordBuilder<State>& r);
    };

    struct Transition {
        /// The state it leaves; empty for any state.
        std::string from;
        std::string to;
        /// The parameter of its condition; empty for none.
        std::string parameter;
        /// The value a bool parameter must have.
        bool value = true;
        /// Above 0: the state must have played this many lengths first.
        float exitTime = 0.0f;
        static void Describe(RecordBuilder<Transition>& r);
    };

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Switches to a state at once (a warning when there is none of that name).
    void Play(const std::string& stateName);

    /// The state it plays ("" before it first starts, or without states).
    const std::string& currentState() const { return state_; }
    bool IsInState(std::string_view stateName) const { return state_ == stateName; }
    /// How many lengths of the current state have played since it began (game time while
    /// running; see the rules above).
    float normalizedTime() const;

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<Animator>& t);

  private:
    Parameter* Find(std::string_view name, ParameterType type, const char* call);
    const State* FindState(std::string_view name) const;
    void Enter(const std::string& stateName);
    /// Follows the transitions whose conditions hold.
    void Evaluate();
    bool Holds(const Transition& transition);

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::string state_;
    /// Seconds the current state played before the animator last resumed, and when that was.
    double playedBefore_ = 0.0;
    double resumedAt_ = 0.0;
    bool running_ = false;
    bool entered_ = false;  // has begun playing its first state
};

}  // namespace engine
