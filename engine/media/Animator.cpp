/*
 * Plays named states on a model's bones: parameters and elapsed time choose the state, and the
 * state's clips choose the pose. Parameter setters, state changes and Update lead to Evaluate,
 * which takes the first transition that holds and lets Enter record the new state and any fade.
 * Later the runtime's pose step calls WritePose through AnimatorPoses, which sums weighted clip
 * samples into one slot per bone and writes the result to the transforms. Start times are kept on
 * RunClock, which stands still while the animator is disabled. Clip lengths have to be resolved
 * before a state is entered, and slots rebuilt whenever the model or the hierarchy changes.
 */
#include "engine/media/Animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/media/AssetPath.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

const char* KindName(Animator::ParameterType type) {
    switch (type) {
        case Animator::ParameterType::Bool:
            return "Bool";
        case Animator::ParameterType::Trigger:
            return "Trigger";
        case Animator::ParameterType::Float:
            return "Float";
    }
    return "?";
}

/// Seconds into a clip of `length` at a normalised time: wrapped when it loops, else held at
/// its end.
float ClipSeconds(float normalized, float length, bool loop) {
    // Looping at 2.25 with a 2 s clip gives 0.25 * 2 = 0.5 s. Because floor rounds down, -0.25
    // wraps to 0.75, so a negative speed runs the loop backwards. Exactly 1.0 wraps to the start.
    if (loop) {
        float wrapped = normalized - std::floor(normalized);
        return wrapped * length;
    }
    // A clip that does not loop is also held at its start when the time is negative.
    return Clamp01(normalized) * length;
}

}  // namespace

// ---- parameters ----

Animator::Parameter* Animator::Find(std::string_view name, ParameterType type, const char* call) {
    // The first parameter with the name decides: if its type is wrong the search ends with a
    // warning, even if a later one of the same name would fit. `call` is used only in the message.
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

// The first of several states with the same name wins. The pointer goes into states_, so it must
// not be kept across SetStates.
const Animator::State* Animator::FindState(std::string_view name) const {
    for (const State& s : states_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// Evaluates at once, so a transition can happen inside the call. While the animator is inactive or
// has not entered a state, the value is just stored and counts at a later evaluation.
void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(name, ParameterType::Bool, "SetBool")) {
        p->value = value;
        Evaluate();
    }
}

bool Animator::GetBool(std::string_view name) const {
    auto* self = const_cast<Animator*>(this);  // only for the warning
    Parameter* p = self->Find(name, ParameterType::Bool, "GetBool");
    // A missing or wrongly typed parameter reads as false, after the warning.
    return p && p->value;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Find(name, ParameterType::Float, "SetFloat")) {
        p->floatValue = value;
        Evaluate();
    }
}

float Animator::GetFloat(std::string_view name) const {
    auto* self = const_cast<Animator*>(this);  // only for the warning
    Parameter* p = self->Find(name, ParameterType::Float, "GetFloat");
    return p ? p->floatValue : 0.0f;
}

// The trigger stays set until a transition uses it up or ResetTrigger clears it, so one set too
// early for its transition still counts later.
void Animator::SetTrigger(const std::string& name) {
    if (Parameter* p = Find(name, ParameterType::Trigger, "SetTrigger")) {
        p->value = true;
        Evaluate();
    }
}

// Needs no evaluation: a trigger transition holds only while its trigger is set, so clearing one
// cannot start any.
void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* p = Find(name, ParameterType::Trigger, "ResetTrigger")) p->value = false;
}

// ---- states and time ----

void Animator::Play(const std::string& stateName) {
    // A fade of zero seconds makes Enter cut straight to the state.
    CrossFade(stateName, 0.0f);
}

void Animator::SetStates(std::vector<State> states) {
    states_ = std::move(states);
    // The new states carry the lengths they were given; the next CrossFade or OnEnable replaces
    // those with the lengths of the model's clips.
    clipsResolved_ = false;
}

// May run before the first OnEnable. An unknown name leaves the current state as it was.
void Animator::CrossFade(const std::string& stateName, float seconds) {
    if (!clipsResolved_) ResolveClips();
    if (!FindState(stateName)) {
        runtime().log().Write(LogLevel::Warning, fmt::format("Animator.Play: {} has no state '{}'",
                                                             gameObject().Path(), stateName));
        return;
    }
    Enter(stateName, seconds);
    // Keeps a later first OnEnable from entering the starting state over this one.
    entered_ = true;
    // A transition out of the new state may already hold, in which case it is left again here.
    Evaluate();
}

// Seconds the animator has been running. With 3 s from earlier spells, resumed at 10 and the game
// clock at 12, this is 3 + 2 = 5. Compare stateStart_, fadeStart_ and the phase times with this
// clock, not with runtime().time().
double Animator::RunClock() const {
    return ranBefore_ + (running_ ? runtime().time() - resumedAt_ : 0.0);
}

// A blended state's length follows its weights: clips of 1.0 s and 0.6 s at half weight each give
// 0.8 s. A clip that is not found adds nothing, so the result can be 0 and callers must check
// before dividing.
float Animator::StateLength(const State& state) const {
    if (state.motions.empty()) return state.length;
    const std::vector<float> weights = BlendWeights(state.name);
    float length = 0.0f;
    for (size_t i = 0; i < state.motions.size(); ++i) {
        const ModelClip* clip = Clip(state.motions[i].clip);
        length += weights[i] * (clip ? clip->length : 0.0f);
    }
    return length;
}

// The result is not wrapped: 3 s played at speed 2 of a 4 s state gives 1.5, one and a half
// rounds. A blended state uses its accumulated phase instead, since its length changes with the
// parameter and dividing the whole played time by it would make the pose jump.
float Animator::NormalizedAt(const State& state, double played, float phase) const {
    if (!state.motions.empty()) return phase;
    // A state without length counts as finished, which also avoids dividing by zero.
    if (state.length <= 0.0f) return 1.0f;
    return static_cast<float>(played * state.speed / state.length);
}

// For a blended state this is the phase as WritePose last left it, not one worked out for this
// moment.
float Animator::normalizedTime() const {
    const State* state = FindState(state_);
    if (!state) return 0.0f;
    return NormalizedAt(*state, RunClock() - stateStart_, phase_);
}

// The share of the current state in the pose: 0.1 s into a 0.5 s fade gives 0.2, and the outgoing
// state gets the other 0.8. Without a fade it is 1.
float Animator::transitionWeight() const {
    if (fromState_.empty() || fadeSeconds_ <= 0.0f) return 1.0f;
    return Clamp01(static_cast<float>((RunClock() - fadeStart_) / fadeSeconds_));
}

// One weight per motion, summing to 1, with at most two neighbours above zero. Motions are
// expected in ascending order of threshold. The result is empty for an unknown state or one
// without motions, so check that before indexing.
std::vector<float> Animator::BlendWeights(const std::string& stateName) const {
    const State* state = FindState(stateName);
    if (!state || state->motions.empty()) return {};
    const std::vector<Motion>& m = state->motions;
    std::vector<float> weights(m.size(), 0.0f);
    // A blend parameter that is missing or not a Float leaves the value at 0.
    float value = 0.0f;
    for (const Parameter& p : parameters_) {
        if (p.name == state->blendParameter && p.type == ParameterType::Float) value = p.floatValue;
    }
    if (value <= m.front().threshold) {
        weights.front() = 1.0f;
    } else if (value >= m.back().threshold) {
        weights.back() = 1.0f;
    } else {
        // With thresholds 0, 2 and 6 and a value of 3, the first pair is passed over; the second
        // gives t = (3 - 2) / 4 = 0.25 and weights 0, 0.75 and 0.25.
        for (size_t i = 0; i + 1 < m.size(); ++i) {
            if (value > m[i + 1].threshold) continue;
            const float span = m[i + 1].threshold - m[i].threshold;
            const float t = span > 0.0f ? (value - m[i].threshold) / span : 1.0f;
            weights[i] = 1.0f - t;
            weights[i + 1] = t;
            break;
        }
    }
    return weights;
}

void Animator::Enter(const std::string& stateName, float fadeSeconds) {
    const double now = RunClock();
    // A fade needs a different state to come from; entering the current state again just restarts
    // it. Only one outgoing state is kept, so a change during a fade drops the older one and fades
    // from the state that was current.
    if (fadeSeconds > 0.0f && !state_.empty() && state_ != stateName) {
        // The outgoing state's times must be copied before the lines below overwrite them; with
        // them it goes on playing during the fade.
        fromState_ = state_;
        fromStart_ = stateStart_;
        fromPhase_ = phase_;
        fromPhaseAt_ = phaseAt_;
        fadeStart_ = now;
        fadeSeconds_ = fadeSeconds;
    } else {
        fromState_.clear();
    }
    state_ = stateName;
    stateStart_ = now;
    phase_ = 0.0f;
    phaseAt_ = now;
}

void Animator::Awake() {
    AnimatorPoses& poses = runtime().ClassState<AnimatorPoses>();
    poses.Add(this);
    // The first animator installs the pose step for all of them. The step holds a reference to
    // this list, so the list has to stay in place for as long as the step can run.
    if (!poses.hooked) {
        poses.hooked = true;
        runtime().SetPoseStep([&poses](bool always) { poses.WriteAll(always); });
    }
}

// The list holds plain pointers, so an animator left in it would be used after its end.
void Animator::OnDestroy() {
    runtime().ClassState<AnimatorPoses>().Remove(this);
}

void Animator::OnDisable() {
    // The states' time stands still until the animator runs again.
    if (running_) ranBefore_ += runtime().time() - resumedAt_;
    // Cleared after the running time has been added; a second call then adds nothing.
    running_ = false;
}

void Animator::OnEnable() {
    running_ = true;
    resumedAt_ = runtime().time();
    // Must come before Enter and Evaluate, since exit times are measured against the resolved
    // lengths.
    if (!clipsResolved_) ResolveClips();
    // Only the first enabling picks a starting state; later ones resume the current state where
    // its clock stopped.
    if (!entered_) {
        entered_ = true;
        if (!state_.empty() && !FindState(state_)) {
            runtime().log().Write(LogLevel::Error,
                                  fmt::format("Animator on {} starts in '{}', which is not one "
                                              "of its states",
                                              gameObject().Path(), state_));
            state_.clear();
        }
        // With no valid starting state named, the first in the list is used. An animator without
        // states stays without one.
        if (state_.empty() && !states_.empty()) state_ = states_.front().name;
        if (!state_.empty()) Enter(state_, 0.0f);
    }
    Evaluate();
}

void Animator::Update() {
    Evaluate();
}

// Tests a transition and, for a trigger, also consumes it, so call this only when a true result
// will be acted on. An empty `from` matches any state.
bool Animator::Holds(const Transition& transition) {
    if (!transition.from.empty() && transition.from != state_) return false;
    // A transition into the current state never holds, so one from any state does not restart its
    // own target on each evaluation.
    if (transition.to == state_ || !FindState(transition.to)) return false;
    // Compared with the unwrapped time: 2.5 waits for two and a half rounds of a loop. An exit
    // time of 0 means no wait.
    if (transition.exitTime > 0.0f && normalizedTime() < transition.exitTime) return false;
    // Without a parameter, the checks above are the whole condition.
    if (transition.parameter.empty()) return true;
    for (Parameter& p : parameters_) {
        if (p.name != transition.parameter) continue;
        switch (p.type) {
            case ParameterType::Bool:
                return p.value == transition.value;
            case ParameterType::Float:
                if (transition.mode == Transition::Mode::Greater)
                    return p.floatValue > transition.threshold;
                if (transition.mode == Transition::Mode::Less)
                    return p.floatValue < transition.threshold;
                // Neither Greater nor Less: the float must equal the threshold exactly.
                return p.floatValue == transition.threshold;
            case ParameterType::Trigger:
                // Tested last, so a trigger is not used up by a transition that fails on its
                // state, target or exit time.
                if (!p.value) return false;
                p.value = false;  // the transition uses the trigger up
                return true;
        }
    }
    return false;
}

// The order of transitions_ is their priority: the first that holds is taken, and triggers of
// those after it are left set.
void Animator::Evaluate() {
    if (!entered_ || !isActiveAndEnabled()) return;
    // One transition per evaluation: a chain of them takes one frame each.
    for (const Transition& t : transitions_) {
        if (Holds(t)) {
            Enter(t.to, t.duration);
            return;
        }
    }
}

// ---- clips ----

void Animator::SetModel(std::string path) {
    if (path.empty()) {
        // Without a model WritePose returns early, so the bones keep the pose they last had.
        modelPath_.clear();
        model_.reset();
        clipsResolved_ = false;
        return;
    }
    // Both failures throw before any member changes, so a refused or unreadable file leaves the
    // former model in use.
    if (std::string why = AssetPathRefusal(path, {".glb"}); !why.empty())
        throw std::invalid_argument(why);
    try {
        model_ = LoadModel(runtime(), path);
    } catch (const ModelError& error) {
        throw std::invalid_argument(error.what());
    }
    modelPath_ = std::move(path);
    clipsResolved_ = false;
    // A version the hierarchy is not expected to have, which makes the next WritePose rebind. The
    // old channelSlots_ are laid out for the former model's clips and must not be used with the
    // new one.
    boundVersion_ = ~uint64_t{0};
}

const ModelClip* Animator::Clip(const std::string& name) const {
    return model_ && !name.empty() ? model_->FindClip(name) : nullptr;
}

void Animator::ResolveClips() {
    // Set even if clips turn out to be missing, so that each is reported once per resolve and not
    // again at every enabling.
    clipsResolved_ = true;
    auto complain = [&](const State& state, const std::string& clip) {
        runtime().log().Write(
            LogLevel::Error,
            model_ ? fmt::format("Animator on {}: state '{}' plays clip '{}', which model file {} "
                                 "does not hold",
                                 gameObject().Path(), state.name, clip, model_->fileName())
                   : fmt::format("Animator on {}: state '{}' plays clip '{}' but the animator "
                                 "names no model",
                                 gameObject().Path(), state.name, clip));
    };
    for (State& state : states_) {
        if (!state.clip.empty()) {
            if (const ModelClip* clip = Clip(state.clip)) {
                // The clip's real length replaces the one written in the state. If the clip is
                // missing the written length stays, so exit times still work.
                state.length = clip->length;
            } else {
                complain(state, state.clip);
            }
        }
        // Only checked here: StateLength reads the lengths of motions when it needs them, because
        // their weights vary.
        for (const Motion& m : state.motions) {
            if (!Clip(m.clip)) complain(state, m.clip);
        }
    }
}

// ---- poses ----

void Animator::BindSlots() {
    boundVersion_ = runtime().hierarchyVersion();
    slots_.clear();
    channelSlots_.clear();
    renderers_.clear();
    for (SkinnedMeshRenderer* r : GetComponentsInChildren<SkinnedMeshRenderer>())
        renderers_.emplace_back(r);
    if (!model_) return;
    std::unordered_map<std::string, int> slotOf;
    for (const ModelClip& clip : model_->clips()) {
        std::vector<int>& slots = channelSlots_.emplace_back();
        for (const ModelClip::Channel& channel : clip.channels) {
            auto found = slotOf.find(channel.node);
            if (found != slotOf.end()) {
                slots.push_back(found->second);
                continue;
            }
            Transform* bone = FindBone(transform(), channel.node);
            if (!bone) {
                // The miss is remembered too, so further channels of this node skip the search.
                slotOf.emplace(channel.node, -1);
                slots.push_back(-1);
                continue;
            }
            BoneSlot slot;
            slot.bone = bone;
            // The rest pose comes from the model where it knows the node, as the bone itself may
            // already be posed; otherwise the bone's present transform serves.
            if (int n = model_->FindNode(channel.node); n >= 0) {
                const ModelNode& node = model_->nodes()[static_cast<size_t>(n)];
                slot.restTranslation = node.translation;
                slot.restRotation = node.rotation;
                slot.restScale = node.scale;
            } else {
                slot.restTranslation = bone->localPosition();
                slot.restRotation = bone->localRotation();
                slot.restScale = bone->localScale();
            }
            // The size before the push is the index the new slot will have, so both uses must come
            // before push_back.
            slotOf.emplace(channel.node, static_cast<int>(slots_.size()));
            slots.push_back(static_cast<int>(slots_.size()));
            slots_.push_back(slot);
        }
    }
}

// Adds weighted samples to the slots and sums the weights separately for translation, rotation and
// scale; WritePose does the dividing.
void Animator::AccumulateClip(const ModelClip& clip, float seconds, float weight) {
    // The index comes from the clip's address, so `clip` must be the element inside the model's
    // own list, not a copy.
    const size_t index = static_cast<size_t>(&clip - model_->clips().data());
    const std::vector<int>& slots = channelSlots_[index];
    for (size_t c = 0; c < clip.channels.size(); ++c) {
        if (slots[c] < 0) continue;
        const ModelClip::Channel& channel = clip.channels[c];
        BoneSlot& slot = slots_[static_cast<size_t>(slots[c])];
        const glm::vec4 v = channel.Sample(seconds);
        switch (channel.path) {
            case ModelClip::Path::Translation:
                slot.translation += Vector3(v) * weight;
                slot.weightT += weight;
                break;
            case ModelClip::Path::Rotation: {
                // Blend on the same side of the sphere as what is there already.
                const glm::vec4 reference =
                    slot.weightR > 0.0f ? slot.rotation
                                        : glm::vec4(slot.restRotation.x, slot.restRotation.y,
                                                    slot.restRotation.z, slot.restRotation.w);
                // A quaternion and its negative are the same rotation. Without the flip, (0, 0, 0,
                // 1) and (0, 0, 0, -1) at equal weights would cancel to nothing instead of giving
                // that rotation.
                slot.rotation += (glm::dot(reference, v) < 0.0f ? -v : v) * weight;
                slot.weightR += weight;
                break;
            }
            case ModelClip::Path::Scale:
                slot.scale += Vector3(v) * weight;
                slot.weightS += weight;
                break;
        }
    }
}

// Motions share one normalised time, which keeps their cycles in step: at 0.5, a 1.0 s clip is
// sampled at 0.5 s and a 0.6 s clip at 0.3 s. The state's fade weight is multiplied by each
// motion's blend weight.
void Animator::AccumulateState(const State& state, float normalized, float weight) {
    if (weight <= 0.0f) return;
    if (!state.motions.empty()) {
        const std::vector<float> weights = BlendWeights(state.name);
        for (size_t i = 0; i < state.motions.size(); ++i) {
            const ModelClip* clip = Clip(state.motions[i].clip);
            if (clip && weights[i] > 0.0f)
                AccumulateClip(*clip, ClipSeconds(normalized, clip->length, state.loop),
                               weight * weights[i]);
        }
    } else if (const ModelClip* clip = Clip(state.clip)) {
        AccumulateClip(*clip, ClipSeconds(normalized, clip->length, state.loop), weight);
    }
}

// False when nothing is drawn or there is no main camera, so with CullUpdateTransforms such a run
// moves bones only when WritePose is told `always`.
bool Animator::SeenByMainCamera() const {
    if (!runtime().draws()) return false;
    const Camera* camera = Camera::main();
    if (!camera) return false;
    for (const Ref<SkinnedMeshRenderer>& ref : renderers_) {
        const SkinnedMeshRenderer* r = ref.Get();
        if (r && r->enabled() && r->IsSeenBy(*camera)) return true;
    }
    return false;
}

// `always` skips the visibility test. It may run more than once in a frame: the phases advance by
// the time since the last call, which is then zero.
void Animator::WritePose(bool always) {
    if (!entered_ || !running_ || !model_ || !isActiveAndEnabled()) return;
    const State* current = FindState(state_);
    if (!current) return;

    // Blend phases run every frame, seen or not, so that a state's time does not depend on it.
    const double now = RunClock();
    auto advance = [&](const State& state, float& phase, double& lastAt) {
        if (state.motions.empty()) return;
        const float length = StateLength(state);
        // Adds only the time since the last call, at the present length: 0.1 s at speed 1 and
        // length 0.8 adds 0.125. A changed blend alters the pace from here on and leaves the phase
        // reached so far alone.
        if (length > 0.0f) phase += static_cast<float>((now - lastAt) * state.speed / length);
    };
    advance(*current, phase_, phaseAt_);
    phaseAt_ = now;
    const State* from = fromState_.empty() ? nullptr : FindState(fromState_);
    if (from) advance(*from, fromPhase_, fromPhaseAt_);
    fromPhaseAt_ = now;
    const float weight = transitionWeight();
    // The fade is over, so the outgoing state is forgotten and no longer sampled.
    if (weight >= 1.0f) {
        fromState_.clear();
        from = nullptr;
    }

    // Has to come before the visibility test, which goes through the renderers collected by
    // BindSlots.
    if (boundVersion_ != runtime().hierarchyVersion()) BindSlots();
    if (!always && cullingMode == CullingMode::CullUpdateTransforms && !SeenByMainCamera()) return;

    for (BoneSlot& slot : slots_) {
        slot.translation = slot.scale = Vector3(0.0f);
        slot.rotation = glm::vec4(0.0f);
        slot.weightT = slot.weightR = slot.weightS = 0.0f;
    }
    if (from) {
        AccumulateState(*from, NormalizedAt(*from, now - fromStart_, fromPhase_), 1.0f - weight);
    }
    AccumulateState(*current, NormalizedAt(*current, now - stateStart_, phase_), weight);

    // What the clips leave of a bone's weight goes to its rest pose.
    for (BoneSlot& slot : slots_) {
        Transform* bone = slot.bone.Get();
        // The bone may have gone since the slots were bound.
        if (!bone) continue;
        // A bone moved by only one side of a fade, at weight 0.3, takes 0.7 of its rest position.
        // If several channels push the sum above 1, the rest share is 0 and the division below
        // brings it back to an average.
        const float restT = std::max(0.0f, 1.0f - slot.weightT);
        const float restS = std::max(0.0f, 1.0f - slot.weightS);
        const float restR = std::max(0.0f, 1.0f - slot.weightR);
        bone->SetLocalPosition((slot.translation + slot.restTranslation * restT) /
                               std::max(slot.weightT + restT, 1e-6f));
        bone->SetLocalScale((slot.scale + slot.restScale * restS) /
                            std::max(slot.weightS + restS, 1e-6f));
        glm::vec4 rest(slot.restRotation.x, slot.restRotation.y, slot.restRotation.z,
                       slot.restRotation.w);
        // The rest rotation is flipped to the side of the summed clips, for the same reason as in
        // AccumulateClip.
        if (slot.weightR > 0.0f && glm::dot(rest, slot.rotation) < 0.0f) rest = -rest;
        const glm::vec4 q = slot.rotation + rest * restR;
        // The vector holds x, y, z, w, while the Quaternion constructor takes w first. A sum near
        // zero has no usable direction, so the rest rotation is used.
        bone->SetLocalRotation(glm::length(q) > 1e-6f ? Quaternion(q.w, q.x, q.y, q.z)
                                                      : slot.restRotation);
    }
}

void AnimatorPoses::Add(Animator* animator) {
    animators_.push_back(animator);
}

void AnimatorPoses::Remove(Animator* animator) {
    std::erase(animators_, animator);
}

// Brings the bones above and at `transform` up to date, passing `always` so that animators culled
// as unseen are posed too.
void PoseAbove(const Transform& transform) {
    // Outermost first: an animator's pose moves the bones under it, and so the animators there.
    std::vector<Animator*> above;
    for (const Transform* t = &transform; t; t = t->parent()) {
        if (Animator* a = t->gameObject().GetComponent<Animator>()) above.push_back(a);
    }
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        (*it)->WritePose(true);
}

void AnimatorPoses::WriteAll(bool always) {
    // Goes by index and reads the size again each time, so an animator added during a pose cannot
    // invalidate the loop.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        a->runtime().Guard(a, "pose", [a, always] { a->WritePose(always); });
    }
}

// ---- registration ----

void Animator::Parameter::Describe(RecordBuilder<Parameter>& r) {
    r.Field("name", &Parameter::name);
    r.Field("type", &Parameter::type);
    r.Field("value", &Parameter::value);
    r.Field("floatValue", &Parameter::floatValue, Range{-1e09f, 1e09f});
}

void Animator::Motion::Describe(RecordBuilder<Motion>& r) {
    r.Field("clip", &Motion::clip);
    r.Field("threshold", &Motion::threshold, Range{-1e09f, 1e09f});
}

void Animator::State::Describe(RecordBuilder<State>& r) {
    r.Field("name", &State::name);
    r.Field("clip", &State::clip);
    r.Field("length", &State::length, Range{0.0f, 1e06f});
    r.Field("loop", &State::loop);
    // Negative speeds are allowed and play a state backwards.
    r.Field("speed", &State::speed, Range{-100.0f, 100.0f});
    r.Field("blendParameter", &State::blendParameter);
    r.Field("motions", &State::motions);
}

void Animator::Transition::Describe(RecordBuilder<Transition>& r) {
    r.Field("from", &Transition::from);
    r.Field("to", &Transition::to);
    r.Field("parameter", &Transition::parameter);
    r.Field("value", &Transition::value);
    r.Field("mode", &Transition::mode);
    r.Field("threshold", &Transition::threshold, Range{-1e09f, 1e09f});
    r.Field("exitTime", &Transition::exitTime, Range{0.0f, 1e06f});
    r.Field("duration", &Transition::duration, Range{0.0f, 1e06f});
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Name("Animator");
    // Goes through SetModel, so that setting the path also loads the file and marks clips and
    // slots for renewal.
    t.Property<std::string>(
        "model", [](const Animator& a) { return a.model(); },
        [](Animator& a, std::string v) { a.SetModel(std::move(v)); });
    t.Field("cullingMode", &Animator::cullingMode);
    t.Field("parameters", &Animator::parameters_);
    t.Field("states", &Animator::states_);
    t.Field("transitions", &Animator::transitions_);
    // Written straight to state_, without Enter: a name given before the first enabling is the
    // starting state, which OnEnable checks.
    t.Field("state", &Animator::state_);
    t.ReadOnly<float>("normalizedTime", [](const Animator& a) { return a.normalizedTime(); });
    t.Operation("SetTrigger", &Animator::SetTrigger);
    t.Operation("ResetTrigger", &Animator::ResetTrigger);
    t.Operation("Play", &Animator::Play);
}

}  // namespace engine
