#pragma once
/// Password hashes: argon2id strings (libsodium's crypto_pwhash_str), computed a bounded number at
/// a time because each one holds the cost's memory, with a bounded queue of those waiting: a
/// flood of sign-ins neither grows the memory nor ties up every request thread.

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/BackendConfig.h"

namespace backend {

/// Thrown when every place is taken and the queue is full.
class HasherBusy : public std::runtime_error {
  public:
    HasherBusy() : std::runtime_error("every password hash place is taken") {}
};

class PasswordHasher {
  public:
    explicit PasswordHasher(PasswordCost cost);

    /// The hash string of `password`, salted. Throws std::runtime_error when out of memory, and
    /// HasherBusy when the queue is full.
    std::string Hash(std::string_view password);
    /// Whether `password` matches `hash` (a string made by Hash, at any cost). Throws HasherBusy
    /// when the queue is full.
    bool Verify(const std::string& hash, std::string_view password);

    /// Hashes computed at once.
    int Concurrency() const { return concurrency_; }

    const PasswordCost& Cost() const { return cost_; }

  private:
    class Slot;

    PasswordCost cost_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int concurrency_;
    int free_;
    int waiting_ = 0;
};

}  // namespace backend
