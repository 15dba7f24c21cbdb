#pragma once
/// Hand-off from background threads to the main thread.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// Work posted from any thread, run by the runtime on its main thread at the start of a later
/// frame (after input is latched, before start handlers). A posted call never runs inside the call
/// that posts it, even when posted from the main thread. Each call is guarded like a handler.
class MainThreadQueue {
  public:
    void Post(std::function<void()> work);

    /// Takes everything posted so far (the runtime calls this once a frame).
    std::vector<std::function<void()>> TakeAll();

    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
