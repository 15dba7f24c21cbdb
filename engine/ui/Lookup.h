#pragma once
/// Component lookups for the interface's walks over the scene, which run every frame: most
/// objects carry none of the interface's types, and SceneObject::GetComponent's dynamic_cast is
/// slow to fail (it walks the component's class hierarchy, comparing type names). Whether a
/// concrete type is a T is remembered (detail::IsA), so an object without a T is passed over
/// without a cast; one with a T is looked up as GetComponent does (destroyed ones left out).

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {

/// Whether any component of `object`, destroyed or not, is a T.
template <class T>
bool Carries(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c && detail::IsA<T>(*c)) return true;
    }
    return false;
}

/// The object's first T that is not destroyed, as SceneObject::GetComponent.
template <class T>
T* Find(const SceneObject& object) {
    return Carries<T>(object) ? object.GetComponent<T>() : nullptr;
}

/// Whether the object has an enabled T that is not destroyed.
template <class T>
bool HasEnabled(const SceneObject& object) {
    if (!Carries<T>(object)) return false;
    for (T* c : object.GetComponents<T>()) {
        if (c->enabled()) return true;
    }
    return false;
}

/// The object's Ts that are not destroyed, as SceneObject::GetComponents.
template <class T>
std::vector<T*> FindAll(const SceneObject& object) {
    return Carries<T>(object) ? object.GetComponents<T>() : std::vector<T*>{};
}

}  // namespace engine::ui
