/*
 * Places objects in a tree of transforms and keeps three things in step with it: world placement,
 * activity and the components attached to each object. Only local values are stored; world values
 * are computed on each call by walking up the parents. Re-parenting, switching an object and
 * enabling a component all change flags first and then have the runtime or a guarded call run the
 * handlers. Those handlers may change the same tree, so the walks here tolerate components and
 * children that appear or change midway.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include "engine/core/Codecs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"

namespace engine {

// ---- Transform: world placement from the chain of parents ----

void Transform::SetPosition(const Vector3& position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

// Recurses to the root and multiplies downwards, parent on the left, so the local rotation applies
// first. Scale plays no part.
Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
    Quaternion r = glm::normalize(rotation);
    // Solves parent * local = r for the local rotation. Normalizing again keeps rounding errors
    // from building up over repeated calls.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
}

Vector3 Transform::eulerAngles() const {
    return EulerAngles(rotation());
}
void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Euler(degrees));
}
Vector3 Transform::localEulerAngles() const {
    return EulerAngles(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    localRotation_ = Euler(degrees);
}

// Multiplies the scales axis by axis and ignores the rotations between them, so under a rotated
// child of an unevenly scaled parent it is an approximation.
Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::forward() const {
    return rotation() * Vec3::forward;
}
Vector3 Transform::right() const {
    return rotation() * Vec3::right;
}
Vector3 Transform::up() const {
    return rotation() * Vec3::up;
}

// The side of the multiplication picks the axes: on the right, `axis` is read in the object's own
// frame; on the left of the world rotation, in world axes.
void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
    Quaternion turn = AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self) {
        localRotation_ = glm::normalize(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 direction = worldPoint - position();
    // A point at the object's own position gives no direction to face, so the rotation stays as it
    // is.
    if (glm::length(direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
    // Scale, then rotate, then move, then the same in each parent. Unrotated at x = 1 with scale
    // 2, local x = 3 becomes 1 + 2 * 3 = 7.
    Vector3 p = localPosition_ + localRotation_ * (localScale_ * localPoint);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: the outermost parent first, then at each level the move, the
// rotation and the scale. With the same numbers, 7 gives (7 - 1) / 2 = 3.
Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
    Vector3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
    // An axis scaled to zero flattens every local value to one point, so there is no answer to
    // recover; 0 is returned instead of infinity or NaN.
    auto safe = [](float v, float s) { return std::abs(s) < 1e-12f ? 0.0f : v / s; };
    return {safe(unrotated.x, localScale_.x), safe(unrotated.y, localScale_.y),
            safe(unrotated.z, localScale_.z)};
}

// Rotates only: position and scale are left out, so the vector keeps its length.
Vector3 Transform::TransformDirection(const Vector3& localDirection) const {
    return rotation() * localDirection;
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
    return glm::inverse(rotation()) * worldDirection;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent. Meeting this transform there would close a loop, and every
    // recursion up the chain would then never end. With asserts compiled out, the call returns
    // with nothing changed.
    for (Transform* p = parent; p; p = p->parent_) {
        assert(p != this && "SetParent: an object cannot become its own descendant");
        if (p == this) return;
    }
    // World values depend on the parent chain, so they must be read before the links change.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    SceneObject& object = gameObject();
    Runtime& runtime = object.runtime();
    ++runtime.hierarchyVersion_;
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        runtime.DetachRoot(object);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        object.scene_ = parent_->gameObject().scene_;
    } else {
        runtime.AttachRoot(object);
    }

    // Runs once the new parent is linked, since the setters convert through it. Without this block
    // the local values stay and the object moves along with its new parent.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vec3::one;
        // World scale 6 under a parent scale of 2 gives local 3. Under a zero parent scale no
        // local value can restore it, so the world value is kept as the local one.
        auto safe = [](float v, float s) { return std::abs(s) < 1e-12f ? v : v / s; };
        localScale_ = {safe(worldScale.x, parentScale.x), safe(worldScale.y, parentScale.y),
                       safe(worldScale.z, parentScale.z)};
    }
    // Comes last because it may run handlers, which then see the finished links and placement. A
    // root counts as having an active parent.
    object.UpdateActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

// Takes one name per turn: "A/B" finds child A, then B below it. The first live child of that name
// is taken with no going back, so a B under a second A is not found. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->gameObject().name() == part && !child->gameObject().destroyed_) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::Describe(TypeBuilder<Transform>& t) {
    t.Name("Transform");
    t.Property<Vector3>(
        "localPosition", [](const Transform& x) { return x.localPosition(); },
        [](Transform& x, Vector3 v) { x.SetLocalPosition(v); });
    t.Property<Quaternion>(
        "localRotation", [](const Transform& x) { return x.localRotation(); },
        [](Transform& x, Quaternion v) { x.SetLocalRotation(v); });
    t.Property<Vector3>(
        "localScale", [](const Transform& x) { return x.localScale(); },
        [](Transform& x, Vector3 v) { x.SetLocalScale(v); });
}

// ---- SceneObject ----

SceneObject::SceneObject(Runtime& runtime, std::string name)
    : name_(std::move(name)), runtime_(&runtime) {
    // The transform is part of the object and does not pass through Attach, so its links and type
    // are filled in here.
    ownTransform_.object_ = this;
    ownTransform_.runtime_ = &runtime;
    ownTransform_.type_ = TypeRegistry::Global().Find(typeid(Transform));
    // Listed first among the components so that searches find it too. The list must not free it,
    // since it is a member of this object; hence the deleter made with false.
    components_.push_back(ComponentPtr(&ownTransform_, detail::ComponentDeleter{false}));
}

SceneObject::~SceneObject() {
    // Destroys the components while the object's other members still exist.
    components_.clear();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range(
            fmt::format("SetLayer: an object's layer is 0..31, not {} ('{}' keeps layer {})", layer,
                        Path(), layer_));
    }
    if (layer == layer_) return;
    layer_ = layer;
    // The new layer is already stored, so the hook can read it from the object.
    if (runtime_->layerChanged_) runtime_->layerChanged_(*this);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = ownTransform_.parent();
    // Under an inactive parent just the object's own flag changes; it takes effect when the parent
    // becomes active.
    UpdateActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // The children depend on this value alone from above, so when it is unchanged the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Going inactive: none of its components is runnable any more, before any handler runs (a
    // routine started on one of them from a sibling's OnDisable is refused at once).
    if (!now) {
        for (const auto& c : components_)
            c->UpdateRunnable();
    }
    // Components added during a handler join the walk; index so that growth is safe.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->registered_ || c->destroyed_) continue;
        if (now) {
            runtime_->ActivateComponent(*c);
        } else {
            runtime_->DeactivateComponent(*c);
        }
        // The nested call has already walked the components and children with the newer value;
        // going on would apply the outdated one over it.
        if (activeInHierarchy_ != now) return;  // a handler changed it again
    }
    // The children as they were, since a handler may add or move some: a snapshot on one stack
    // that every level of the walk shares, so that switching a pooled effect on and off, shot
    // after shot, allocates nothing once the stack has grown.
    static thread_local std::vector<Transform*> walk;
    // Indices, not iterators, because deeper levels may reallocate the stack. If this level holds
    // entries 0 to 2, a child's two children take 3 and 4, and are dropped again before the next
    // entry is read.
    const size_t first = walk.size();
    const std::vector<Transform*>& children = ownTransform_.children();
    walk.insert(walk.end(), children.begin(), children.end());
    const size_t end = walk.size();
    struct Unwind {
        size_t first;
        // As a destructor it also trims the stack when a call below throws, so no stale entries
        // remain for the next walk.
        ~Unwind() { walk.resize(first); }
    } unwind{first};
    for (size_t i = first; i < end; ++i)
        walk[i]->gameObject().UpdateActiveInHierarchy(now);
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (Transform* p = ownTransform_.parent(); p; p = p->parent()) {
        path = p->gameObject().name() + "/" + path;
    }
    return path;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        // Compares the exact registered name: a base type's name does not match, and a component
        // without type information is passed over.
        if (!c->destroyed_ && c->type_ && c->type_->name == typeName) return c.get();
    }
    return nullptr;
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    assert(type.create &&
           "AddComponent: the type is abstract or was registered without a constructor");
    return Attach(type.create(), &type, true);
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type,
                               bool wake) {
    Component& c = *component;
    // These links must be set before Register and ActivateComponent, which may lead to handlers
    // that use them.
    c.object_ = this;
    c.runtime_ = runtime_;
    // Looks up the concrete type when none is given. The result may be null, which the name and
    // operation lookups check for.
    c.type_ = type ? type : TypeRegistry::Global().Find(typeid(c));
    components_.push_back(ComponentPtr(component.release()));
    // Without `wake` the component is just linked, neither registered nor activated here. On an
    // inactive object it is registered now and activated when the object becomes active.
    if (wake) {
        runtime_->Register(c);
        if (activeInHierarchy_) runtime_->ActivateComponent(c);
    }
    return c;
}

// ---- Component ----

void Component::ThrowDetached() {
    throw MissingReferenceError("the component is not attached to an object");
}
const std::string& Component::name() const {
    return gameObject().name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Must precede the handlers below, so that they find the component's runnable state already up
    // to date.
    UpdateRunnable();
    if (!registered_ || destroyed_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        object_->runtime_->ActivateComponent(*this);
    } else if (live_) {
        // Cleared before the handler, so the component no longer counts as live inside its own
        // OnDisable. A component that is not live gets no OnDisable.
        live_ = false;
        object_->runtime_->Guard(this, "OnDisable", [this] { OnDisable(); });
    }
}

// A stored result, so it must be recomputed after any of these inputs changes. Unlike
// isActiveAndEnabled, it also requires that the component has started.
void Component::UpdateRunnable() {
    runnable_ = enabled_ && started_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_;
}

std::string Component::TypeName() const {
    if (type_) return type_->name;
    return detail::TypeDisplayName(typeid(*this));
}

void Component::StartRoutine(Routine routine) {
    runtime().StartRoutine(*this, std::move(routine));
}

void Component::StartRoutine(std::string_view operationName) {
    const OperationInfo* op = type_ ? type_->FindOperation(operationName) : nullptr;
    // An unknown name, an operation that returns no routine and one that takes an argument are all
    // refused with a logged error, not an exception.
    if (!op || !op->returnsRoutine || op->parameter) {
        Log::Error(
            fmt::format("Coroutine '{}' couldn't be started: {} has no such routine without "
                        "arguments",
                        operationName, TypeName()));
        return;
    }
    op->invoke(*this, nullptr);
}

void Component::StopAllRoutines() {
    runtime().StopRoutines(*this);
}

void Component::Invoke(std::string_view operationName, float delaySeconds) {
    // The name is resolved now, so a wrong one is logged at this call and not when the delay ends.
    // The queued call keeps a pointer to the operation, not its name.
    const OperationInfo* op = type_ ? type_->FindOperation(operationName) : nullptr;
    if (!op || op->parameter) {
        Log::Error(fmt::format("Trying to Invoke method: {}.{} couldn't be called.", TypeName(),
                               operationName));
        return;
    }
    runtime().Invoke(*this, *op, delaySeconds);
}

}  // namespace engine
