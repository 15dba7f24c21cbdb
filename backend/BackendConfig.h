#pragma once
/// The local back end's settings, with their defaults.

#include <cstddef>
#include <cstdint>
#include <string>

namespace backend {

/// The cost of one password hash (argon2id). The default is libsodium's "interactive" level:
/// 2 passes over 64 MiB.
struct PasswordCost {
    unsigned long long opsLimit = 2;        // crypto_pwhash_OPSLIMIT_INTERACTIVE
    size_t memLimit = 64u * 1024u * 1024u;  // crypto_pwhash_MEMLIMIT_INTERACTIVE
    /// Hashes computed at once (each holds memLimit bytes); 0: as many as kHashMemoryBudget holds,
    /// at most one per processor core.
    int concurrency = 0;
    /// Hashes that may wait for a place; a sign-in or registration beyond them is answered at once
    /// with the throttling error instead of queueing without end.
    int queueLimit = 32;

    /// The memory that hashes computed at once may hold together when `concurrency` is 0.
    static constexpr size_t kHashMemoryBudget = 256u * 1024u * 1024u;

    /// libsodium's smallest cost, for tests.
    static PasswordCost Minimal();
};

/// How many sign-ins (the three login calls) one client address may make. Two fixed windows, as
/// PlayFab describes its own limits: a short burst window and a longer sustained one. Over either
/// limit, the answer is HTTP 429 with the seconds until that window opens again.
struct ThrottleSettings {
    int burstLimit = 30;  // sign-ins per burst window
    int burstWindowSeconds = 10;
    int sustainedLimit = 300;  // sign-ins per sustained window
    int sustainedWindowSeconds = 600;

    /// Limits so high that nothing is throttled (load tests).
    static ThrottleSettings Unlimited();
};

struct BackendConfig {
    /// The title the back end serves; requests naming another title are refused (InvalidTitleId).
    std::string titleId = "TARVEX";
    PasswordCost passwordCost;
    ThrottleSettings throttle;
    int64_t sessionLifetimeSeconds = 24 * 60 * 60;
    size_t maxBodyBytes = 64 * 1024;
};

}  // namespace backend
