#pragma once
/// A lock for the few places that ask for one (the scene singleton's per-type lock). Everything
/// else runs on the main thread and needs none.

#include <atomic>
#include <mutex>
#include <thread>

namespace engine {

/// A small lock for short critical sections that are almost never contended: taking it free
/// costs one atomic exchange and releasing it one store, where a mutex costs two library calls
/// (the scene singleton's accessor takes it for every reader every frame). A waiting thread
/// yields until the lock is free.
class Lock {
  public:
    void lock() noexcept {
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    bool try_lock() noexcept { return !locked_.exchange(true, std::memory_order_acquire); }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> locked_{false};
};

using LockGuard = std::lock_guard<Lock>;

}  // namespace engine
