#pragma once
// Helpers for the client and login-service tests: a frame loop stand-in and a transport that
// records what is sent.

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/MainThread.h"
#include "packages/playfab/Transport.h"

namespace playfab::testing {

/// Runs what was handed to the main thread, frame after frame, until `done` holds (or 5 s pass).
inline bool RunFramesUntil(engine::MainThreadQueue& mainThread, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (auto& work : mainThread.TakeAll())
            work();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Runs frames for a while (50 ms), for checks that nothing arrives.
inline void RunFramesFor50Ms(engine::MainThreadQueue& mainThread) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < end) {
        for (auto& work : mainThread.TakeAll())
            work();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Waits until some outcome has been handed over, without running it.
inline bool WaitForHandOver(engine::MainThreadQueue& mainThread) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mainThread.Empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Passes requests on to another transport and keeps a copy of each.
class RecordingTransport : public Transport {
  public:
    explicit RecordingTransport(std::shared_ptr<Transport> inner) : inner_(std::move(inner)) {}
    void Send(HttpRequest request, Done done) override {
        {
            std::lock_guard lock(mutex_);
            sent_.push_back(request);
        }
        inner_->Send(std::move(request), std::move(done));
    }
    std::vector<HttpRequest> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (auto& request : Sent())
            paths.push_back(request.path);
        return paths;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }

  private:
    std::shared_ptr<Transport> inner_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> sent_;
};

}  // namespace playfab::testing
