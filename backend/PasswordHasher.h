#pragma once
/// Password hashes: argon2id strings (libsodium's crypto_pwhash_str), computed a bounded number at
/// a time because each one holds the cost's memory.

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "backend/BackendConfig.h"

namespace backend {

class PasswordHasher {
  public:
    explicit PasswordHasher(PasswordCost cost);

    /// The hash string of `password`, salted. Throws std::runtime_error when out of memory.
    std::string Hash(std::string_view password);
    /// Whether `password` matches `hash` (a string made by Hash, at any cost).
    bool Verify(const std::string& hash, std::string_view password);

    const PasswordCost& Cost() const { return cost_; }

  private:
    class Slot;

    PasswordCost cost_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};

}  // namespace backend
