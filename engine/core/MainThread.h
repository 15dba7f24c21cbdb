#pragma once
/// Hand-off from background threads to the main thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// Work posted from any thread, run by the runtime on its main thread at the start of a later
/// frame (after input is latched, before start handlers). A posted call never runs inside the call
/// that posts it, even when posted from the main thread. Each call is guarded like a handler.
///
/// Background work that will post here (a request on the network) may announce itself with
/// BeginWork and EndWork, so that a headless run can wait for it and stay deterministic: its
/// outcome then arrives in the frame after the one that started it.
class MainThreadQueue {
  public:
    void Post(std::function<void()> work);

    /// Takes everything posted so far (the runtime calls this once a frame).
    std::vector<std::function<void()>> TakeAll();

    bool Empty() const;

    /// Background work has begun that will post its outcome (or end without one).
    void BeginWork();
    /// `count` pieces of announced work have posted their outcome or given up.
    void EndWork(int count = 1);
    /// Announced work that has not ended yet.
    int WorkInFlight() const;
    /// Waits until no announced work is in flight, or `limit` has passed; returns whether none
    /// is left.
    bool WaitForWork(std::chrono::milliseconds limit);

  private:
    mutable std::mutex mutex_;
    std::condition_variable workEnded_;
    std::vector<std::function<void()>> pending_;
    /// Whether pending_ holds anything: a frame with nothing posted takes no lock.
    std::atomic<bool> anyPending_{false};
    int inFlight_ = 0;
};

}  // namespace engine
