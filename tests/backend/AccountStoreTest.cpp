/*
 * These tests drive an AccountStore on a real SQLite file and judge it after that file is opened
 * again, so what counts is what reached the disk. One test has many threads create accounts and
 * compete for e-mail addresses. The other writes a database of schema version 1 by hand and looks
 * its players up through the store. Each works in a temporary directory named after the process id
 * and removes it before and after.
 */
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "backend/AccountStore.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

TEST(AccountStoreTest, ConcurrentChangesAreBatchedWithoutLosingOrMixingAny) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-store-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    constexpr int kThreads = 16, kEach = 20, kHalf = kThreads * kEach / 2;
    std::vector<std::string> players(kThreads * kEach);
    // Atomic because all 16 threads count their outcomes here without a lock.
    std::atomic<int> added = 0, taken = 0;
    {
        // The store lives in this inner block so that it is destroyed, after the threads are
        // joined, before the file is opened a second time below.
        AccountStore store(dir / "db.sqlite3");
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    // Numbers are unique across threads: thread 3 at i = 5 takes 3 * 20 + 5 = 65,
                    // and writes only players[65].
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
    // There are 320 players but 160 addresses: players 5 and 165 both ask for shared5, so one is
    // added and the other refused.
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
        // The tickets were stored with expiry 2000, so at time 1500 they must still lead to their
        // players, even after the newer sign-in above.
        EXPECT_EQ(reopened.SessionPlayer("ticket-" + std::to_string(n), 1500), players[n]);
    }
    for (int pair = 0; pair < kHalf; ++pair) {
        auto owner = reopened.FindByEmail("shared" + std::to_string(pair) + "@example.com");
        ASSERT_TRUE(owner) << pair;
        EXPECT_TRUE(owner->playFabId == players[pair] || owner->playFabId == players[pair + kHalf]);
    }
    fs::remove_all(dir);
}

TEST(AccountStoreTest, AddressesStoredBeforeUnicodeFoldingStayReachable) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-store-v1-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "db.sqlite3";
    {
        // A database as the first schema left it: two spellings of one address were two accounts.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // NOCASE folds ASCII letters alone, so the UNIQUE column accepts both the ü and the Ü
        // spelling.
        const char* setup = R"sql(
            CREATE TABLE players (player_id TEXT PRIMARY KEY, created INTEGER NOT NULL,
                first_login INTEGER, last_login INTEGER, username TEXT UNIQUE COLLATE NOCASE,
                email TEXT UNIQUE COLLATE NOCASE, password_hash TEXT, last_android_device TEXT);
            INSERT INTO players (player_id, created, username, email, password_hash) VALUES
                ('00000000000000A1', 1, 'older', 'üser@exämple.com', 'h1'),
                ('00000000000000B2', 2, 'newer', 'ÜSER@EXÄMPLE.COM', 'h2'),
                ('00000000000000C3', 3, 'erin', 'Erin@Example.com', 'h3');
            PRAGMA user_version = 1;)sql";
        ASSERT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The second pass opens a file the store has already handled once, and must give the same
    // answers.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "reopened");
        AccountStore store(file);
        struct Case {
            const char* spelling;
            const char* player;
        };
        // The second spelling equals neither stored one and must reach the older account, while
        // the third, stored exactly so, must still reach the newer.
        for (const Case& c : {Case{"üser@exämple.com", "00000000000000A1"},
                              Case{"Üser@Exämple.com", "00000000000000A1"},
                              Case{"ÜSER@EXÄMPLE.COM", "00000000000000B2"},
                              Case{"erin@EXAMPLE.com", "00000000000000C3"}}) {
            auto found = store.FindByEmail(c.spelling);
            ASSERT_TRUE(found) << c.spelling;
            EXPECT_EQ(found->playFabId, c.player) << c.spelling;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace backend
