#pragma once
// Zone test helpers: a listener that records every zone event with the zone's state at that
// moment, scenes built from a few parameters, and a fixture that runs them.

#include <string>
#include <vector>

#include "app/Types.h"
#include "tests/engine/Recorder.h"
#include "zone/Zone.h"

namespace zone_testing {

/// One raised zone event as a listener saw it.
struct Raised {
    std::string event;
    int64_t frame = 0;
    float now = 0.0f;
    float currentTime = 0.0f;
    float endTime = 0.0f;
    int curStep = 0;
    bool isShrinking = false;
    const Cirvane::Zone::Timer* timer = nullptr;
    Cirvane::Zone::ZoneCircleBase current;
    Cirvane::Zone::ZoneCircleBase next;
};

inline std::vector<Raised>& Raises() {
    static std::vector<Raised> log;
    return log;
}

/// Listens to all five events of the zone and records each call.
class ZoneLog : public engine::Component {
  public:
    void AreaIsShrinking(Cirvane::Zone::Timer& t) { Record("AreaIsShrinking", t); }
    void WaitingForShrinking(Cirvane::Zone::Timer& t) { Record("WaitingForShrinking", t); }
    void AreaStartShrinking(Cirvane::Zone::Timer& t) { Record("AreaStartShrinking", t); }
    void StartWaitingForShrinking(Cirvane::Zone::Timer& t) {
        Record("StartWaitingForShrinking", t);
    }
    void EndOfLastStep(Cirvane::Zone::Timer& t) { Record("EndOfLastStep", t); }

    void Record(const char* event, Cirvane::Zone::Timer& t) {
        auto* zone = engine::FindObjectOfType<Cirvane::Zone>();
        Raises().push_back({event, engine::Time::frameCount(), engine::Time::time(), t.CurrentTime,
                            t.EndTime, zone->CurStep(), zone->IsShrinking(), &t,
                            zone->CurrentSafeZone, zone->NextSafeZone});
    }

    static void Describe(engine::TypeBuilder<ZoneLog>& t) {
        t.Name("Test.ZoneLog");
        t.Operation("AreaIsShrinking", &ZoneLog::AreaIsShrinking);
        t.Operation("WaitingForShrinking", &ZoneLog::WaitingForShrinking);
        t.Operation("AreaStartShrinking", &ZoneLog::AreaStartShrinking);
        t.Operation("StartWaitingForShrinking", &ZoneLog::StartWaitingForShrinking);
        t.Operation("EndOfLastStep", &ZoneLog::EndOfLastStep);
    }
};

inline const char* const kEventNames[] = {"AreaIsShrinking", "WaitingForShrinking",
                                          "AreaStartShrinking", "StartWaitingForShrinking",
                                          "EndOfLastStep"};

/// A marker object: position and radius.
struct Marker {
    engine::Vector3 position;
    float radius;
};

/// What a zone scene holds. The defaults are the worked example: first marker (0, 5, 0) r 300,
/// last (120, 2, 60) r 30, zone at height 0, a curve that returns its parameter.
struct ZoneSetup {
    std::vector<Marker> first{{{0.0f, 5.0f, 0.0f}, 300.0f}};
    std::vector<Marker> last{{{120.0f, 2.0f, 60.0f}, 30.0f}};
    float zoneHeight = 0.0f;
    engine::Json curve = LinearCurve();
    /// Extra fields of the zone component (StepsToEnd, StartupTheZoneOnStart, ...).
    engine::Json zoneFields = engine::Json::object();
    /// Wire every event to a ZoneLog on object "Log".
    bool log = true;
    /// Further objects of the scene.
    std::vector<engine::Json> objects;

    static engine::Json LinearCurve() {
        return {{"keys",
                 {{{"time", 0}, {"value", 0}, {"inTangent", 1}, {"outTangent", 1}},
                  {{"time", 1}, {"value", 1}, {"inTangent", 1}, {"outTangent", 1}}}}};
    }
    static engine::Json ConstantCurve(float value) {
        return {{"keys", {{{"time", 0}, {"value", value}, {"inTangent", 0}, {"outTangent", 0}}}}};
    }

    std::string Scene() const {
        using engine::Json;
        Json sceneObjects = Json::array();
        Json markers = Json::array();
        Json firstRefs = Json::array(), lastRefs = Json::array();
        auto addMarkers = [&](const std::vector<Marker>& list, const char* prefix, Json& refs) {
            for (size_t i = 0; i < list.size(); ++i) {
                std::string name = prefix + std::to_string(i);
                markers.push_back(
                    {{"name", name},
                     {"position", {list[i].position.x, list[i].position.y, list[i].position.z}},
                     {"components",
                      {{{"type", "Cirvane.ZoneCircle"}, {"Radius", list[i].radius}}}}});
                refs.push_back({{"ref", "Markers/" + name}});
            }
        };
        addMarkers(first, "First", firstRefs);
        addMarkers(last, "Last", lastRefs);
        Json zone = {{"type", "Cirvane.Zone"},
                     {"FirstZoneCircle", firstRefs},
                     {"LastZoneCircle", lastRefs},
                     {"ZoneCirclesSizeCurve", curve}};
        if (log) {
            Json events = Json::object();
            for (const char* e : kEventNames)
                events[e] =
                    Json::array({{{"ref", "Log"}, {"component", "Test.ZoneLog"}, {"method", e}}});
            zone["Events"] = events;
        }
        zone.update(zoneFields);
        sceneObjects.push_back({{"name", "Markers"}, {"children", markers}});
        if (log)
            sceneObjects.push_back({{"name", "Log"}, {"components", {{{"type", "Test.ZoneLog"}}}}});
        sceneObjects.push_back(
            {{"name", "Zone"}, {"position", {0, zoneHeight, 0}}, {"components", {zone}}});
        for (const auto& o : objects)
            sceneObjects.push_back(o);
        return Json{{"name", "Match"}, {"objects", sceneObjects}}.dump();
    }
};

/// A runtime with every game type registered, stepping zone scenes.
class ZoneTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        tarvex::RegisterAllTypes();
        engine::TypeRegistry::Global().Register<ZoneLog>();
        RuntimeTest::SetUp();
        Raises().clear();
    }

    /// Loads the scene (its first frame runs) with a fixed frame time and random seed. Frames of
    /// 0.25 s keep every clock value of these tests exact.
    Cirvane::Zone& Start(const ZoneSetup& setup, double frameTime = 0.25, uint64_t seed = 1) {
        SetFrameTime(frameTime);
        runtime->random().Seed(seed);
        Load("Match", setup.Scene());
        auto* zone = runtime->FindFirst<Cirvane::Zone>();
        EXPECT_NE(zone, nullptr) << "the scene did not load";
        return *zone;
    }

    /// Runs frames until the clock has reached `seconds` (that frame included).
    void RunUntil(double seconds) {
        while (runtime->time() < seconds - 1e-9)
            runtime->Frame();
    }

    size_t Errors() { return runtime->log().Count(engine::LogLevel::Error); }
    std::string AllLog() {
        std::string text;
        for (const auto& e : runtime->log().Entries())
            text += std::string(engine::LevelName(e.level)) + ": " + e.message + "\n";
        return text;
    }
};

}  // namespace zone_testing
