// The zone's accessor: found, created, shut down.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/zone/ZoneFixture.h"

using Cirvane::Singleton;
using Cirvane::Zone;

namespace {
const char* kWarning = "[Singleton] Instance 'Cirvane.Zone' already destroyed. Returning null.";
const char* kTwoZones = R"({"name": "Two", "objects": [
    {"name": "A", "components": [{"type": "Cirvane.Zone", "StartupTheZoneOnStart": false,
                                  "ResetupZoneCirclesOnStart": false}]},
    {"name": "B", "components": [{"type": "Cirvane.Zone", "StartupTheZoneOnStart": false,
                                  "ResetupZoneCirclesOnStart": false}]}]})";
const char* kEmpty = R"({"name": "Empty", "objects": []})";
}  // namespace

class SingletonTest : public zone_testing::ZoneTest {
  protected:
    size_t Warnings() { return runtime->log().Count(engine::LogLevel::Warning); }
};

TEST_F(SingletonTest, FoundInTheSceneWithoutLogOrCreation) {
    Load("Two", kTwoZones);
    const size_t objects = runtime->AllObjects().size();
    Zone* first = Singleton<Zone>::Instance();
    EXPECT_EQ(first, Object("A").GetComponent<Zone>());
    EXPECT_EQ(Singleton<Zone>::Instance(), first);
    EXPECT_EQ(runtime->AllObjects().size(), objects);
    EXPECT_TRUE(runtime->log().Entries().empty()) << AllLog();
}

TEST_F(SingletonTest, CreatedWhenNoneAndKeptAcrossLoads) {
    Load("Empty", kEmpty);
    Zone* zone = Singleton<Zone>::Instance();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->gameObject().name(), "Cirvane.Zone (Singleton)");
    EXPECT_EQ(zone->TypeName(), "Cirvane.Zone");
    EXPECT_EQ(Singleton<Zone>::Instance(), zone);
    // Its start: defaults only, so no markers: one set-up error and no cycle.
    Frames(1);
    EXPECT_EQ(Errors(), 1u) << AllLog();
    EXPECT_TRUE(LogHas(engine::LogLevel::Error,
                       "Zone 'Cirvane.Zone (Singleton)': the circles cannot be set up: "
                       "FirstZoneCircle holds no marker; LastZoneCircle holds no marker."))
        << AllLog();
    EXPECT_TRUE(zone->ZoneCircles.empty());

    runtime->scenes().AddScene("Other", R"({"name": "Other", "objects": []})");
    runtime->LoadScene("Other");
    Frames(1);
    EXPECT_EQ(Singleton<Zone>::Instance(), zone);
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(SingletonTest, ShutDownForTheRestOfTheSceneOnceAZoneIsDestroyed) {
    for (const char* destroyed : {"A", "B"}) {
        SCOPED_TRACE(destroyed);
        runtime = std::make_unique<engine::Runtime>(library);
        Load("Two", kTwoZones);
        engine::Destroy(&Object(destroyed));
        EXPECT_NE(Singleton<Zone>::Instance(), nullptr);  // until the end of the frame
        Frames(1);
        EXPECT_EQ(Singleton<Zone>::Instance(), nullptr);
        EXPECT_EQ(Singleton<Zone>::Instance(), nullptr);
        EXPECT_EQ(Warnings(), 2u);
        EXPECT_TRUE(LogHas(engine::LogLevel::Warning, kWarning));
        // The rest of the scene: the other zone is not found and a read creates nothing.
        Frames(2);
        EXPECT_EQ(Singleton<Zone>::Instance(), nullptr);
        EXPECT_EQ(runtime->AllObjects().size(), 1u);
        // A later scene's zone is found again (the next match after the menu has its zone),
        // though unloading the old scene destroyed its zone too.
        runtime->LoadScene("Two");
        Frames(1);
        Zone* next = Singleton<Zone>::Instance();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->name(), "A");
        EXPECT_EQ(runtime->AllObjects().size(), 2u);
    }
}

TEST_F(SingletonTest, ReadsDuringQuitYieldNone) {
    // Reads in the quit handlers of a component created after the zones.
    struct QuitReader : engine::Component {
        bool* read;
        Zone** seen;
        void OnApplicationQuit() override {
            *read = true;
            *seen = Singleton<Zone>::Instance();
        }
    };
    Load("Two", kTwoZones);
    bool read = false;
    Zone* seen = nullptr;
    auto& reader = runtime->CreateObject("Reader").AddComponent<QuitReader>();
    reader.read = &read;
    reader.seen = &seen;
    runtime->Quit();
    Frames(1);
    EXPECT_TRUE(read);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(LogHas(engine::LogLevel::Warning, kWarning));
}
