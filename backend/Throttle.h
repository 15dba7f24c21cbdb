#pragma once
/// Per-address sign-in limits: two fixed windows per client address.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "backend/BackendConfig.h"

namespace backend {

class Throttle {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Throttle(ThrottleSettings settings) : settings_(settings) {}

    /// Counts one sign-in from `address` at `now`. None when it is allowed; otherwise the whole
    /// seconds (at least 1) until the address may sign in again. Refused sign-ins count too.
    std::optional<int> Admit(const std::string& address, Clock::time_point now = Clock::now());

  private:
    struct Window {
        Clock::time_point start;
        int count = 0;
    };
    struct Address {
        Window burst;
        Window sustained;
    };

    ThrottleSettings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, Address> addresses_;
    Clock::time_point lastSweep_;
};

}  // namespace backend
