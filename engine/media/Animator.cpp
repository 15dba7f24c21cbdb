#include "engine/media/Animator.h"

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
const char* KindName(Animator::ParameterType type) {
    return type == Animator::ParameterType::Bool ? "Bool" : "Trigger";
}
}  // namespace

Animator::Parameter* Animator::Find(std::string_view name, ParameterType type, const char* call) {
    for (Parameter& p : parameters_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        runtime().log().Write(
            LogLevel::Warning,
            fmt::format("Animator.{}: parameter '{}' of {} is a {}, not a {}", call, name,
                        gameObject().Path(), KindName(p.type), KindName(type)));
        return nullptr;
    }
    runtime().log().Write(LogLevel::Warning,
                          fmt::format("Animator.{}: parameter '{}' does not exist on {}", call,
                                      name, gameObject().Path()));
    return nullptr;
}

const Animator::State* Animator::FindState(std::string_view name) const {
    for (const State& s : states_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(name, ParameterType::Bool, "SetBool")) {
        p->value = value;
        Evaluate();
    }
}

bool Animator::GetBool(std::string_view name) const {
    auto* self = const_cast<Animator*>(this);  // only for the warning
    Parameter* p = self->Find(name, ParameterType::Bool, "GetBool");
    return p && p->value;
}

void Animator::SetTrigger(const std::string& name) {
    if (Parameter* p = Find(name, ParameterType::Trigger, "SetTrigger")) {
        p->value = true;
        Evaluate();
    }
}

void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* p = Find(name, ParameterType::Trigger, "ResetTrigger")) p->value = false;
}

void Animator::Play(const std::string& stateName) {
    if (!FindState(stateName)) {
        runtime().log().Write(LogLevel::Warning, fmt::format("Animator.Play: {} has no state '{}'",
                                                             gameObject().Path(), stateName));
        return;
    }
    Enter(stateName);
    entered_ = true;
    Evaluate();
}

float Animator::normalizedTime() const {
    const State* state = FindState(state_);
    if (!state) return 0.0f;
    if (state->length <= 0.0f) return 1.0f;
    double played = playedBefore_ + (running_ ? runtime().time() - resumedAt_ : 0.0);
    return static_cast<float>(played / state->length);
}

void Animator::Enter(const std::string& stateName) {
    state_ = stateName;
    playedBefore_ = 0.0;
    resumedAt_ = runtime().time();
}

void Animator::OnDisable() {
    // The state's time stands still until the animator runs again.
    if (running_) playedBefore_ += runtime().time() - resumedAt_;
    running_ = false;
}

void Animator::OnEnable() {
    running_ = true;
    resumedAt_ = runtime().time();
    if (!entered_) {
        entered_ = true;
        if (!state_.empty() && !FindState(state_)) {
            runtime().log().Write(LogLevel::Error,
                                  fmt::format("Animator on {} starts in '{}', which is not one "
                                              "of its states",
                                              gameObject().Path(), state_));
            state_.clear();
        }
        if (state_.empty() && !states_.empty()) state_ = states_.front().name;
        if (!state_.empty()) Enter(state_);
    }
    Evaluate();
}

void Animator::Update() {
    Evaluate();
}

bool Animator::Holds(const Transition& transition) {
    if (!transition.from.empty() && transition.from != state_) return false;
    if (transition.to == state_ || !FindState(transition.to)) return false;
    if (transition.exitTime > 0.0f && normalizedTime() < transition.exitTime) return false;
    if (transition.parameter.empty()) return true;
    for (Parameter& p : parameters_) {
        if (p.name != transition.parameter) continue;
        if (p.type == ParameterType::Bool) return p.value == transition.value;
        if (!p.value) return false;
        p.value = false;  // the transition uses the trigger up
        return true;
    }
    return false;
}

void Animator::Evaluate() {
    if (!entered_ || !isActiveAndEnabled()) return;
    // One transition per evaluation: a chain of them takes one frame each.
    for (const Transition& t : transitions_) {
        if (Holds(t)) {
            Enter(t.to);
            return;
        }
    }
}

void Animator::Parameter::Describe(RecordBuilder<Parameter>& r) {
    r.Field("name", &Parameter::name);
    r.Field("type", &Parameter::type);
    r.Field("value", &Parameter::value);
}

void Animator::State::Describe(RecordBuilder<State>& r) {
    r.Field("name", &State::name);
    r.Field("length", &State::length);
    r.Field("loop", &State::loop);
}

void Animator::Transition::Describe(RecordBuilder<Transition>& r) {
    r.Field("from", &Transition::from);
    r.Field("to", &Transition::to);
    r.Field("parameter", &Transition::parameter);
    r.Field("value", &Transition::value);
    r.Field("exitTime", &Transition::exitTime);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Name("Animator");
    t.Field("parameters", &Animator::parameters_);
    t.Field("states", &Animator::states_);
    t.Field("transitions", &Animator::transitions_);
    t.Field("state", &Animator::state_);
    t.ReadOnly<float>("normalizedTime", [](const Animator& a) { return a.normalizedTime(); });
    t.Operation("SetTrigger", &Animator::SetTrigger);
    t.Operation("ResetTrigger", &Animator::ResetTrigger);
    t.Operation("Play", &Animator::Play);
}

}  // namespace engine
