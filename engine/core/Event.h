#pragma once
/// Events with listeners: bound in scene data (a component and one of its operations, given the
/// event's argument or a constant), or added from code. Raising calls every listener at once, in
/// order (scene listeners first), each guarded like a handler.

#include <any>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Codecs.h"

namespace engine {

/// A listener bound in scene data.
struct SceneListener {
    Ref<Component> target;
    std::string targetPath;  // as written, for dumps
    const OperationInfo* operation = nullptr;
    std::shared_ptr<void> constant;  // none: the listener takes the event's argument (or none)
    Json constantJson;               // the constant as written
};

class EventBase {
  public:
    const std::vector<SceneListener>& sceneListeners() const { return sceneListeners_; }
    void SetSceneListeners(std::vector<SceneListener> listeners) {
        sceneListeners_ = std::move(listeners);
    }
    size_t ListenerCount() const { return sceneListeners_.size() + codeListenerCount_; }

  protected:
    /// Calls every scene listener with the event's argument (type `argType`, or none).
    void RaiseSceneListeners(const void* argument) const;
    size_t codeListenerCount_ = 0;

  private:
    std::vector<SceneListener> sceneListeners_;
};

namespace detail {
/// A code listener's type: std::function<void(Arg)>, or std::function<void()> for no argument.
template <class Arg>
struct CallbackOf {
    using type = std::function<void(Arg)>;
};
template <>
struct CallbackOf<void> {
    using type = std::function<void()>;
};
}  // namespace detail

template <class Arg = void>
class Event : public EventBase {
  public:
    using Argument = std::remove_cvref_t<Arg>;
    using Callback = typename detail::CallbackOf<Arg>::type;

    /// Adds a listener from code; returns an id for RemoveListener.
    int AddListener(Callback callback) {
        codeListeners_.emplace_back(nextId_, std::move(callback));
        codeListenerCount_ = codeListeners_.size();
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(codeListeners_, [id](const auto& l) { return l.first == id; });
        codeListenerCount_ = codeListeners_.size();
    }
    void RemoveAllListeners() {
        codeListeners_.clear();
        codeListenerCount_ = 0;
    }

    /// Raises the event; returns once every listener has returned.
    void Invoke() const requires std::is_void_v<Arg> {
        RaiseSceneListeners(nullptr);
        CallCodeListeners();
    }
    template <class A = Arg>
    requires(!std::is_void_v<A>) void Invoke(std::type_identity_t<A> argument) const {
        RaiseSceneListeners(std::addressof(argument));
        CallCodeListeners(argument);
    }

  private:
    template <class... A>
    void CallCodeListeners(A&... argument) const {
        if (codeListeners_.empty()) return;
        // The listeners as they were when the event was raised: a listener may add or remove
        // listeners. The outermost raise copies them into storage it keeps, so that an event
        // raised every frame (every shot) allocates nothing once that storage has grown.
        const bool outermost = !raising_;
        std::vector<std::pair<int, Callback>> nested;
        std::vector<std::pair<int, Callback>>& listeners = outermost ? called_ : nested;
        listeners.assign(codeListeners_.begin(), codeListeners_.end());
        raising_ = true;
        for (auto& [id, callback] : listeners) {
            try {
                callback(argument...);
            } catch (...) {
                ReportFailure(nullptr, "event listener", std::current_exception());
            }
        }
        if (outermost) {
            raising_ = false;
            called_.clear();
        }
    }

    std::vector<std::pair<int, Callback>> codeListeners_;
    int nextId_ = 1;
    /// The outermost raise's copy of the listeners, and whether a raise is under way.
    mutable std::vector<std::pair<int, Callback>> called_;
    mutable bool raising_ = false;
};

namespace detail {
/// Reads scene listeners; `argument` is the event's argument type (void for none).
std::vector<SceneListener> ReadListeners(const Json& value, ReadContext& context,
                                         std::type_index argument);
Json WriteListeners(const std::vector<SceneListener>& listeners);
}  // namespace detail

/// Events in scene data: arrays of listeners {"ref", "component", "method", "arg"?}.
template <class Arg>
struct Codec<Event<Arg>> {
    static constexpr ValueKind kKind = ValueKind::Event;
    static void Read(Event<Arg>& out, const Json& v, ReadContext& c) {
        std::type_index argument = typeid(void);
        if constexpr (!std::is_void_v<Arg>) argument = typeid(std::remove_cvref_t<Arg>);
        out.SetSceneListeners(detail::ReadListeners(v, c, argument));
    }
    static Json Write(const Event<Arg>& v) { return detail::WriteListeners(v.sceneListeners()); }
};

}  // namespace engine
