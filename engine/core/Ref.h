#pragma once
/// Weak references to scene objects and components that read as none once their target is gone.

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

/// The runtime's missing-reference failure: reaching through a reference that is none (never set,
/// or its object destroyed). Handlers that hit it are stopped and the failure is logged.
class MissingReferenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Tracked;

namespace detail {
/// Shared between a tracked target and every reference to it; cleared when the target goes.
struct HandleBlock {
    Tracked* target = nullptr;
};
}  // namespace detail

/// Base of everything a Ref can point at (scene objects and components).
class Tracked {
  public:
    Tracked() : handle_(std::make_shared<detail::HandleBlock>(detail::HandleBlock{this})) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { handle_->target = nullptr; }

    // Objects and components come from the runtime's pool, side by side in creation order.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

  protected:
    /// From now on every reference to this reads as none (the runtime calls it at destroy time).
    void ReleaseHandle() { handle_->target = nullptr; }

  private:
    template <class T>
    friend class Ref;
    std::shared_ptr<detail::HandleBlock> handle_;
};

/// A reference to a scene object or component. It reads as none once its target is destroyed;
/// `->` and `*` on none throw MissingReferenceError.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) block_ = static_cast<const Tracked*>(target)->handle_;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr when none.
    T* Get() const {
        if (!block_ || !block_->target) return nullptr;
        return static_cast<T*>(block_->target);
    }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const { return &Require(); }
    T& operator*() const { return Require(); }

    /// The target; throws MissingReferenceError when none.
    T& Require() const {
        T* target = Get();
        if (!target) {
            throw MissingReferenceError(block_ ? "the referenced object has been destroyed"
                                               : "a reference that was never set was used");
        }
        return *target;
    }

    /// Whether this ever pointed at something (a destroyed target still counts).
    bool WasSet() const { return block_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    std::shared_ptr<detail::HandleBlock> block_;
};

}  // namespace engine
