#pragma once
/// Timed routines as C++20 coroutines. A routine is a member function returning Routine that
/// waits with `co_await NextFrame()`, `co_await WaitForSeconds(n)` or
/// `co_await WaitForFixedUpdate()`. Started on a component, it runs at once up to its first wait;
/// it ends with its component, or when its object is deactivated.
///
///     Routine Zone::WaitForNewSafeZone(float timeToMove) {
///         while (_timer.CurrentTime < _timer.EndTime) {
///             ...
///             co_await NextFrame();
///         }
///     }

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Pool.h"

namespace engine {

class Component;

enum class RoutineWait { None, Frame, Seconds, FixedStep };

class Routine {
  public:
    /// The routine's state lives in its frame: what it waits for, and what the runtime keeps
    /// while it runs (one block per routine, and no state to find beside it).
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        bool stopped = false;  // stopped from inside its own step: it ends when the step returns
        double waitSeconds = 0.0;
        std::exception_ptr error;
        Component* owner = nullptr;  // once started
        int64_t waitFrame = 0;       // the frame in which its wait began

        // Routine frames come from the runtime's pool: a crowd's routines reuse warm blocks.
        static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::PoolFree(frame, size);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // A routine does nothing until it is started on a component.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    /// Hands the coroutine to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

namespace detail {
struct RoutineAwaiter {
    RoutineWait kind;
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        handle.promise().wait = kind;
        handle.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes in the next frame, after the per-frame handlers.
inline detail::RoutineAwaiter NextFrame() {
    return {RoutineWait::Frame};
}
/// Resumes in the first frame whose game clock has reached now + seconds.
inline detail::RoutineAwaiter WaitForSeconds(double seconds) {
    return {RoutineWait::Seconds, seconds};
}
/// Resumes after the next physics step.
inline detail::RoutineAwaiter WaitForFixedUpdate() {
    return {RoutineWait::FixedStep};
}

}  // namespace engine
