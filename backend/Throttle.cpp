/*
 * Limits how often one address may sign in, with two fixed windows kept per address. Admit takes
 * the lock, drops stale addresses at most once per longest window, then counts the attempt into
 * both windows. The longer wait is returned when either is over its limit.
 */
#include "backend/Throttle.h"

#include <algorithm>
#include <cmath>

namespace backend {

namespace {

/// Counts into `window`; the seconds until it opens again when it is over `limit`.
std::optional<double> CountInto(Throttle::Clock::time_point now, int seconds, int limit,
                                auto& window) {
    auto length = std::chrono::seconds(seconds);
    // A count of 0 marks a window that has never been opened.
    if (window.count == 0 || now - window.start >= length) {
        window.start = now;
        window.count = 0;
    }
    ++window.count;
    if (window.count <= limit) return std::nullopt;
    // With a 10 s window opened 4 s ago, this gives 6.
    return std::chrono::duration<double>(window.start + length - now).count();
}

}  // namespace

std::optional<int> Throttle::Admit(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Forget addresses whose windows have all closed, so the table stays small.
    auto longest = std::chrono::seconds(
        std::max(settings_.burstWindowSeconds, settings_.sustainedWindowSeconds));
    if (now - lastSweep_ >= longest) {
        std::erase_if(addresses_, [&](const auto& entry) {
            return now - entry.second.burst.start >= longest &&
                   now - entry.second.sustained.start >= longest;
        });
        lastSweep_ = now;
    }

    Address& entry = addresses_[address];
    // Both windows count the attempt even if the first refuses it, so refused attempts use up the
    // sustained limit too.
    auto burst = CountInto(now, settings_.burstWindowSeconds, settings_.burstLimit, entry.burst);
    auto sustained =
        CountInto(now, settings_.sustainedWindowSeconds, settings_.sustainedLimit, entry.sustained);
    if (!burst && !sustained) return std::nullopt;
    double wait = std::max(burst.value_or(0.0), sustained.value_or(0.0));
    return std::max(1, static_cast<int>(std::ceil(wait)));
}

}  // namespace backend
