#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "backend/AccountStore.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

TEST(AccountStoreTest, ConcurrentChangesAreBatchedWithoutLosingOrMixingAny) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-store-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    constexpr int kThreads = 16, kEach = 20, kHalf = kThreads * kEach / 2;
    std::vector<std::string> players(kThreads * kEach);
    std::atomic<int> added = 0, taken = 0;
    {
        AccountStore store(dir / "db.sqlite3");
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    int n = t * kEach + i;
                    auto record = store.SignInWith(AccountStore::Identity::AndroidDevice,
                                                   "dev-" + std::to_string(n), true, 1000,
                                                   {"ticket-" + std::to_string(n), 2000});
                    players[n] = record->player.playFabId;
                    // Two threads (t and t + 8) want each e-mail address: one of them gets it.
                    auto outcome = store.AddUsernamePassword(
                        players[n], "user" + std::to_string(n),
                        "shared" + std::to_string(n % kHalf) + "@example.com", "hash");
                    (outcome == AddCredentialsOutcome::Added ? added : taken)++;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(added, kHalf);
    EXPECT_EQ(taken, kHalf);

    AccountStore reopened(dir / "db.sqlite3");
    EXPECT_EQ(reopened.PlayerCount(), kThreads * kEach);
    for (int n = 0; n < kThreads * kEach; ++n) {
        auto found =
            reopened.SignInWith(AccountStore::Identity::AndroidDevice, "dev-" + std::to_string(n),
                                false, 1001, {"t2-" + std::to_string(n), 2000});
        ASSERT_TRUE(found) << n;
        EXPECT_EQ(found->player.playFabId, players[n]);
        EXPECT_EQ(reopened.SessionPlayer("ticket-" + std::to_string(n), 1500), players[n]);
    }
    for (int pair = 0; pair < kHalf; ++pair) {
        auto owner = reopened.FindByEmail("shared" + std::to_string(pair) + "@example.com");
        ASSERT_TRUE(owner) << pair;
        EXPECT_TRUE(owner->playFabId == players[pair] || owner->playFabId == players[pair + kHalf]);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace backend
