#pragma once
/// The scene singleton: a component base whose one instance other components reach through
/// `Singleton<T>::Instance()` rather than through references of their own.

#include <string>

#include <fmt/format.h>

#include "engine/Engine.h"

namespace Cirvane {

/// Base of a scene component type T reached through a class-wide accessor. The accessor finds
/// the T of the loaded scene, or makes one on a new object kept across loads; once any T has been
/// destroyed it yields none until another scene loads, and once the application quits, none.
template <class T>
class Singleton : public engine::Component {
  public:
    /// The T of the loaded scene (found or created), or nullptr once shut down.
    [[gnu::always_inline]] static T* Instance() {
        // Found before and not shut down: readers (every player, every frame) go no further.
        ClassWide& state = State();
        if (!state.m_ShuttingDown) [[likely]] {
            if (T* found = state.m_Instance.Get()) [[likely]]
                return found;
        }
        return FindOrCreate(state);
    }

    void OnApplicationQuit() override { State().m_ShuttingDown = true; }
    /// Shut down for the rest of the scene: a later scene load ends it, so that the next scene's
    /// T (the next match's zone, after the menu) is found again.
    void OnDestroy() override {
        ClassWide& state = State();
        state.m_ShuttingDown = true;
        if (!state.m_EndsWithScene) {
            state.m_EndsWithScene = true;
            runtime().AddSceneChangeHook([&state] { state.m_ShuttingDown = false; });
        }
    }

  private:
    /// Class-wide for each T and private to one run of the game.
    struct ClassWide {
        bool m_ShuttingDown = false;
        engine::Lock m_Lock;
        engine::Ref<T> m_Instance;
        bool m_EndsWithScene = false;  // the scene-change hook that ends a shut-down is set
    };
    static ClassWide& State() {
        return engine::Runtime::Require().template ClassState<ClassWide>();
    }

    /// The slow path: the warning once shut down, else finding or creating the instance under
    /// the lock.
    [[gnu::noinline]] static T* FindOrCreate(ClassWide& state);
    /// T's namespace-qualified name as registered ("Cirvane.Zone").
    static std::string FullName();
};

template <class T>
T* Singleton<T>::FindOrCreate(ClassWide& state) {
    if (state.m_ShuttingDown) {
        engine::Log::Warning(fmt::format(
            "[Singleton] Instance '{}' already destroyed. Returning null.", FullName()));
        return nullptr;
    }
    engine::LockGuard guard(state.m_Lock);
    if (!state.m_Instance) state.m_Instance = engine::FindObjectOfType<T>();
    if (!state.m_Instance) {
        engine::SceneObject& object = engine::Runtime::Require().CreateObject("New Game Object");
        state.m_Instance = &object.AddComponent<T>();
        object.SetName(FullName() + " (Singleton)");
        engine::DontDestroyOnLoad(object);
    }
    return state.m_Instance.Get();
}

template <class T>
std::string Singleton<T>::FullName() {
    if (const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(typeid(T))) {
        return info->name;
    }
    std::string name = engine::detail::TypeDisplayName(typeid(T));
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at)) {
        name.replace(at, 2, ".");
    }
    return name;
}

}  // namespace Cirvane
