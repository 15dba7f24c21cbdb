#pragma once
/// Scene objects and their placement (Transform).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class TypeBuilderBase;
template <class T>
class TypeBuilder;

enum class Space { Self, World };

/// An object's placement: local position, rotation and scale relative to its parent, and the
/// world placement that follows from the chain of parents. Every scene object has exactly one, as
/// its first component.
class Transform final : public Component {
  public:
    // World placement.
    Vector3 position() const {
        return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    }
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// The world scale, ignoring any shear from rotated parents.
    Vector3 lossyScale() const;

    // Local placement.
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position) { localPosition_ = position; }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation) { localRotation_ = glm::normalize(rotation); }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) { localScale_ = scale; }

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    /// Turns about `axis` by `angleDegrees`; the axis is in the object's own space (Self) or in
    /// world space.
    void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
    /// Turns so that forward points at `worldPoint`.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vec3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up);

    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    Vector3 TransformDirection(const Vector3& localDirection) const;
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents (nullptr: to the scene root). With `worldPositionStays` the world placement is
    /// kept and the local one recomputed; without it the local placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t index) const { return *children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    /// A descendant by a path of names relative to this ("Arm/Hand"), or nullptr.
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;

    static void Describe(TypeBuilder<Transform>& t);

  private:
    friend class SceneObject;
    friend class Runtime;
    friend class SceneBuilder;

    // position() reads the last two: they end the object, on one line.
    std::vector<Transform*> children_;
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Vector3 localPosition_{0.0f};
    Transform* parent_ = nullptr;
};

namespace detail {
/// Components are owned by their object, but for the Transform, which lives inside it.
struct ComponentDeleter {
    bool owned = true;
    void operator()(Component* component) const {
        if (owned) delete component;
    }
};
}  // namespace detail
using ComponentPtr = std::unique_ptr<Component, detail::ComponentDeleter>;

/// A scene object: a name, a tag, a layer, an active flag, a transform and its components.
/// The runtime owns every object; game code holds Ref<SceneObject> or plain pointers for the
/// duration of a call.
class SceneObject final : public Tracked {
  public:
    /// Its components go before its transform, as they may still read it.
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// The physics layer, 0..31.
    int layer() const { return layer_; }
    /// A number outside 0..31 throws std::out_of_range (the object keeps its layer); inside a
    /// handler that is the handler's logged failure.
    void SetLayer(int layer);

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Its own flag and every ancestor's.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating or deactivating runs the enabled / disabled handlers of the components of this
    /// object and its descendants whose activity in the hierarchy changes.
    void SetActive(bool active);

    Transform& transform() const { return const_cast<Transform&>(ownTransform_); }
    Runtime& runtime() const { return *runtime_; }

    /// Names from the scene root, joined by '/'.
    std::string Path() const;
    /// Passed to destroy (it is removed at the end of the frame).
    bool IsDestroying() const { return destroying_; }

    /// The first component that is a T, or nullptr.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// The first T on this object or a descendant that is active in the hierarchy, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// A component by its registered type name, or nullptr.
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<ComponentPtr>& components() const { return components_; }

    /// Adds a component; its created and enabled handlers run at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    /// Adds a component of a registered type.
    Component& AddComponent(const TypeInfo& type);

  private:
    friend class Runtime;
    friend class Transform;
    friend class Component;
    friend class SceneBuilder;

    SceneObject(Runtime& runtime, std::string name);
    Component& Attach(std::unique_ptr<Component> component, const TypeInfo* type, bool wake);
    void UpdateActiveInHierarchy(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    // What a frame reads (the runtime, the active flags, the placement) comes last, the
    // placement in the object's last line: a pass over a crowd's components reads one line of
    // each object, in order (see engine/core/Pool.h).
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<ComponentPtr> components_;
    int layer_ = 0;
    int scene_ = 0;  // which loaded scene holds it (the runtime's index)
    uint64_t order_ = 0;
    Runtime* runtime_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool destroyed_ = false;
    bool keepOnLoad_ = false;
    Transform ownTransform_;  // in the object's own memory: every placement read goes through it
};

// ---- templates ----

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : ownTransform_.children()) {
        child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(Attach(std::move(component), nullptr, true));
}

inline SceneObject& Component::gameObject() const {
    if (!object_) [[unlikely]]
        ThrowDetached();
    return *object_;
}
inline Transform& Component::transform() const {
    return gameObject().transform();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject().GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren() const {
    return gameObject().GetComponentInChildren<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren() const {
    return gameObject().GetComponentsInChildren<T>();
}

}  // namespace engine
