/*
 * Hashes and verifies passwords with libsodium while a counted set of places limits how many run
 * at once. Hash and Verify each begin by constructing a Slot, which takes a place or waits for
 * one, and whose destructor gives it back even when an exception leaves the call. After
 * construction the counters free_ and waiting_ change only under mutex_.
 */
#include "backend/PasswordHasher.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace backend {

PasswordCost PasswordCost::Minimal() {
    PasswordCost cost;
    cost.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    cost.memLimit = crypto_pwhash_MEMLIMIT_MIN;
    return cost;
}

ThrottleSettings ThrottleSettings::Unlimited() {
    ThrottleSettings settings;
    settings.burstLimit = 1 << 30;
    settings.sustainedLimit = 1 << 30;
    return settings;
}

/// Holds one of the hasher's places for as long as it lives.
class PasswordHasher::Slot {
  public:
    explicit Slot(PasswordHasher& owner) : owner_(owner) {
        std::unique_lock lock(owner_.mutex_);
        // Thrown before waiting_ is raised, so a refused caller leaves the counters as they were.
        if (owner_.free_ == 0 && owner_.waiting_ >= owner_.cost_.queueLimit) throw HasherBusy();
        ++owner_.waiting_;
        owner_.freed_.wait(lock, [this] { return owner_.free_ > 0; });
        --owner_.waiting_;
        --owner_.free_;
    }
    ~Slot() {
        {
            std::lock_guard lock(owner_.mutex_);
            ++owner_.free_;
        }
        owner_.freed_.notify_one();
    }

  private:
    PasswordHasher& owner_;
};

PasswordHasher::PasswordHasher(PasswordCost cost) : cost_(cost) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    const auto cores = static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
    // With the default 64 MiB per hash, 256 / 64 gives 4 places, or fewer on a machine with fewer
    // cores. A cost above the whole budget divides to 0 and is raised to 1.
    concurrency_ =
        cost_.concurrency > 0
            ? cost_.concurrency
            : static_cast<int>(std::clamp<size_t>(
                  PasswordCost::kHashMemoryBudget / std::max<size_t>(cost_.memLimit, 1), 1, cores));
    free_ = concurrency_;
}

std::string PasswordHasher::Hash(std::string_view password) {
    Slot slot(*this);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost_.opsLimit, cost_.memLimit) !=
        0) {
        throw std::runtime_error("password hash failed (out of memory)");
    }
    return out;
}

bool PasswordHasher::Verify(const std::string& hash, std::string_view password) {
    Slot slot(*this);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace backend
