/*
 * Drives a file-backed store of typed values through saving, reopening and bad input, and compares
 * its answers with the bytes on disk. A test typically prepares the file, raw or through one
 * store, then opens another store on the same path and checks the values, the warnings in the
 * process log and the copy set aside. Setters save at once, so a second store sees a change while
 * the first is still open. Tests that loop over cases empty the directory and the log on each
 * pass, because both would otherwise carry over.
 */
#include <sys/stat.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// SetUp clears the directory but does not create it. A store's first save has to do that, while
// tests that need something in place beforehand create it themselves.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tarvex-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        engine::Log::Process().Clear();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return dir_ / engine::SettingsStore::kFileName; }

    void WriteRaw(const std::string& text) const {
        fs::create_directories(dir_);
        // Binary mode keeps the bytes exactly as given, which the comparisons with ReadAll rely
        // on.
        std::ofstream(File(), std::ios::binary) << text;
    }

    // Gives "" for a file that cannot be opened as well as for an empty one, so callers that must
    // tell the two apart need a check of their own.
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<fs::path> Listing() const {
        std::vector<fs::path> names;
        for (auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path dir_;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopeningAndKeepTheirKind) {
    {
        // This store is gone before the next one opens, so the values checked after the block can
        // only come from the file.
        engine::SettingsStore store(File());
        EXPECT_EQ(store.GetInt("PlayFabAuthType"), 0);  // missing keys read as the default
        EXPECT_EQ(store.GetString("PlayFabIdPassGuid"), "");
        store.SetInt("PlayFabAuthType", 3);
        store.SetFloat("Volume", 0.25f);
        // The quotes and the line break must be escaped in JSON, so this fails if text is written
        // as it stands.
        store.SetString("PlayFabIdPassGuid", "a \"quoted\"\nline");
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
    }
    engine::SettingsStore reopened(File());
    EXPECT_EQ(reopened.GetInt("PlayFabAuthType"), 3);
    EXPECT_FLOAT_EQ(reopened.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(reopened.GetString("PlayFabIdPassGuid"), "a \"quoted\"\nline");
    EXPECT_FALSE(reopened.HasKey("Gone"));
    // A key read as another kind than it holds gives the default.
    EXPECT_EQ(reopened.GetInt("PlayFabIdPassGuid", -1), -1);
    EXPECT_EQ(reopened.GetString("PlayFabAuthType", "none"), "none");

    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600) << "the settings file is for its owner only";
    EXPECT_EQ(Listing(), std::vector<fs::path>{engine::SettingsStore::kFileName})
        << "no temporary file is left behind";
}

TEST_F(SettingsStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    engine::SettingsStore store(File());
    // The padding makes each save long enough for a write in place to be caught halfway. It also
    // creates the file before the reader starts, since a missing file would count as torn.
    store.SetString("Padding", std::string(20000, 'x'));
    std::atomic<bool> done = false;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            // With exceptions turned off, bad text gives a discarded value. A throw out of this
            // thread would end the whole test program.
            auto doc = nlohmann::json::parse(ReadAll(File()), nullptr, false);
            if (doc.is_discarded()) ++torn;
        }
    });
    for (int i = 0; i < 200; ++i)
        store.SetInt("Counter", i);
    // The reader loops until this is set, so joining first would never return.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(engine::SettingsStore(File()).GetInt("Counter"), 199);
}

TEST_F(SettingsStoreTest, ACorruptFileIsKeptAsideAndReadsAsDefaults) {
    // The cases go wrong at different points: text that does not parse, an array where an object
    // is due, versions that cannot be accepted, and an entry whose value does not match its type.
    // A file of no bytes counts as corrupt too, not as a new store.
    const struct {
        const char* what;
        const char* contents;
    } cases[] = {
        {"not JSON", "{\"version\": 1, \"values\": {"},
        {"another format", "[1, 2, 3]"},
        {"a newer version", R"({"version": 9, "values": {}})"},
        {"a version beyond any integer", R"({"version": 1.1e112, "values": {}})"},
        {"a malformed entry",
         R"({"version": 1, "values": {"PlayFabAuthType": {"type": "int", "value": "3"}}})"},
        {"empty", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        engine::Log::Process().Clear();
        WriteRaw(c.contents);

        engine::SettingsStore store(File());
        EXPECT_EQ(store.GetInt("PlayFabAuthType", 0), 0);
        EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Warning, File().string()));
        // Stops the test here if nothing was set aside: ReadAll of an empty path gives "", which
        // would pass for a kept copy in the "empty" case.
        ASSERT_FALSE(store.SetAside().empty());
        EXPECT_EQ(ReadAll(store.SetAside()), c.contents) << "the bad file is kept as it was";

        store.SetInt("PlayFabAuthType", 1);  // a later save writes a fresh file beside it
        EXPECT_EQ(ReadAll(store.SetAside()), c.contents);
        EXPECT_EQ(engine::SettingsStore(File()).GetInt("PlayFabAuthType"), 1);
    }
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheValueAndTheOldFile) {
    engine::SettingsStore store(File());
    // This save also creates the directory, which create_directory below needs, as it makes only
    // the last part of a path.
    store.SetInt("Kept", 1);
    // A directory in the way of the temporary file's rename makes every save fail.
    fs::remove(File());
    fs::create_directory(File());
    store.SetInt("Kept", 2);
    // The value in memory moves on even though the disk could not follow.
    EXPECT_EQ(store.GetInt("Kept"), 2);
    EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Error, "could not be saved"));
    EXPECT_TRUE(fs::is_directory(File()));
    for (auto& name : Listing())
        EXPECT_EQ(name.string().find(".tmp-"), std::string::npos);
}

TEST_F(SettingsStoreTest, ABadEntryIsDroppedAloneAndTheRestKept) {
    // The numbers sit where a careless conversion would hide the damage: 18446744073709551614 is
    // 2^64 - 2 and would narrow to -2, 2147483648 is 2^31 and would wrap to the lowest int, and
    // 1e39 is above the largest float, about 3.4e38.
    const struct {
        const char* what;
        const char* entry;
    } cases[] = {
        {"a float once stored as null", R"({"type": "float", "value": null})"},
        {"an int beyond int", R"({"type": "int", "value": 18446744073709551614})"},
        {"an int just past int", R"({"type": "int", "value": 2147483648})"},
        {"a float beyond float", R"({"type": "float", "value": 1e39})"},
        {"an unknown kind", R"({"type": "bool", "value": true})"},
        {"not an entry", R"([1])"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        engine::Log::Process().Clear();
        // The bad entry stands between two good ones, so giving up at the first error would lose
        // at least one of them.
        const std::string contents = std::string(R"({"version": 1, "values": {
            "PlayFabIdPassGuid": {"type": "string", "value": "remembered"},
            "Bad": )") + c.entry + R"(,
            "PlayFabAuthType": {"type": "int", "value": -2147483648}}})";
        WriteRaw(contents);

        engine::SettingsStore store(File());
        EXPECT_EQ(store.GetString("PlayFabIdPassGuid"), "remembered");
        // The lowest int is still legal, so the range check must not cut it off along with the
        // values past the top.
        EXPECT_EQ(store.GetInt("PlayFabAuthType", 0), -2147483648);
        EXPECT_FALSE(store.HasKey("Bad"));
        EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Warning, "'Bad'"));
        // The file stays in use, and a copy keeps the dropped entry.
        EXPECT_EQ(ReadAll(File()), contents);
        ASSERT_FALSE(store.SetAside().empty());
        EXPECT_EQ(ReadAll(store.SetAside()), contents);
    }
}

TEST_F(SettingsStoreTest, AFloatThatCannotBeReadBackIsNeverStored) {
    {
        engine::SettingsStore store(File());
        store.SetString("PlayFabIdPassGuid", "remembered");
        store.SetFloat("Volume", 0.5f);
        // JSON has no way to write these, and the library puts null in their place, which a later
        // run would have to drop as a bad entry. They are therefore refused when set: "Volume"
        // keeps its 0.5 and "Fresh" never comes to exist.
        for (float bad : {INFINITY, -INFINITY, NAN}) {
            store.SetFloat("Volume", bad);
            store.SetFloat("Fresh", bad);
        }
        EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
        EXPECT_FALSE(store.HasKey("Fresh"));
        EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Warning, "'Volume'"));
    }
    engine::SettingsStore reopened(File());
    // Nothing set aside on reopening means that no unreadable entry reached the file.
    EXPECT_TRUE(reopened.SetAside().empty());
    EXPECT_EQ(reopened.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(reopened.GetString("PlayFabIdPassGuid"), "remembered");
}

TEST_F(SettingsStoreTest, OnlyARegularFileOfBoundedSizeIsRead) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    // Each of these would harm a plain open and read: a FIFO with no writer blocks, and /dev/zero
    // never ends. The device is reached through a link, so the check has to look at what the link
    // leads to.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, "is not a regular file"},
        {"a device", [&] { fs::create_symlink("/dev/zero", File()); }, "is not a regular file"},
        {"a huge file",
         [&] {
             std::ofstream{File()};
             // 2u << 20 is 2097152 bytes, or 2 MiB, twice the limit named in the message. The file
             // has to exist first, as resize_file does not create one.
             fs::resize_file(File(), 2u << 20);
         },
         "is larger than 1 MiB"},
        {"a directory", [&] { fs::create_directory(File()); }, "is a directory"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Log::Process().Clear();
        c.make();
        // Opening must not wait for a writer (or read without end).
        auto opened = std::async(std::launch::async, [&] {
            engine::SettingsStore store(File());
            return store.HasKey("Anything");
        });
        // A future from std::async waits for its thread when destroyed, so a stuck reader has to
        // be released before this pass is left, or the test itself would hang.
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "opening the store blocked";
            std::ofstream(File()) << "{}";  // a writer lets a blocked reader go on
            opened.wait();
            continue;
        }
        // get also passes on an exception thrown while the store was opening.
        EXPECT_FALSE(opened.get());
        EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Warning, c.message));
        // The thing in the way was kept aside; a save then writes a fresh file.
        engine::SettingsStore store(File());
        store.SetInt("PlayFabAuthType", 2);
        EXPECT_EQ(engine::SettingsStore(File()).GetInt("PlayFabAuthType"), 2);
    }
}

}  // namespace
