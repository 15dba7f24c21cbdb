// A whole match with N players under the zone, beside a plain C++ loop doing the same distance
// test and one-second gate over an array (the limit). Each benchmark runs the match from its
// first frame to EndOfLastStep (about 505 s of game time with these markers) at 60 frames a
// second, headless, with the zone's presentation wired to its events.
//
// Counters: fps (frames per second of wall time), ns_per_player_frame, and for the runtime the
// bytes held per player (after set-up, and the peak during the match; read them from the "max"
// row). Timings: read the median row.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "app/Types.h"
#include "bench/zone/HeapCount.h"
#include "engine/Engine.h"
#include "zone/SimpleHealth.h"
#include "zone/Zone.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kFirstRadius = 300.0f;

/// The zone of the worked example, its two circle models and its countdown, all wired.
const char* kMatch = R"({"name": "Bench", "objects": [
  {"name": "Markers", "children": [
    {"name": "First", "position": [0, 5, 0], "components": [{"type": "Cirvane.ZoneCircle", "Radius": 300}]},
    {"name": "Last", "position": [120, 2, 60], "components": [{"type": "Cirvane.ZoneCircle", "Radius": 30}]}]},
  {"name": "Zone", "components": [{"type": "Cirvane.Zone",
    "FirstZoneCircle": [{"ref": "Markers/First"}], "LastZoneCircle": [{"ref": "Markers/Last"}],
    "ZoneCirclesSizeCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                                      {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]},
    "Events": {
      "AreaIsShrinking": [
        {"ref": "Countdown", "component": "Cirvane.ShowZoneTime", "method": "ShowShrinkingTime"},
        {"ref": "Current", "component": "Cirvane.CurrentSafeZoneVisualizer", "method": "UpdateZone"}],
      "WaitingForShrinking": [
        {"ref": "Countdown", "component": "Cirvane.ShowZoneTime", "method": "ShowWaitingTime"}],
      "AreaStartShrinking": [
        {"ref": "Countdown", "component": "Cirvane.ShowZoneTime", "method": "ShowShrinkingTime"}],
      "StartWaitingForShrinking": [
        {"ref": "Countdown", "component": "Cirvane.ShowZoneTime", "method": "ShowWaitingTime"},
        {"ref": "Current", "component": "Cirvane.CurrentSafeZoneVisualizer", "method": "UpdateZone"},
        {"ref": "Next", "component": "Cirvane.NextSafeZoneVisualizer", "method": "UpdateZone"}],
      "EndOfLastStep": [
        {"ref": "Countdown", "component": "Cirvane.ShowZoneTime", "method": "EndOfLastStep"}]}}]},
  {"name": "Current", "components": [{"type": "Cirvane.CurrentSafeZoneVisualizer"}]},
  {"name": "Next", "components": [{"type": "Cirvane.NextSafeZoneVisualizer"}]},
  {"name": "Countdown", "components": [{"type": "Text"},
    {"type": "Cirvane.ShowZoneTime", "TimeText": {"ref": "Countdown"}}]}]})";

/// Player spots spread evenly over the first circle: the last circle (radius 30) leaves almost
/// all of them outside by the end. Health is high enough that every player lives the match out,
/// so that the load stays N throughout.
std::vector<engine::Vector3> Spots(int64_t count) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<engine::Vector3> spots;
    for (int64_t i = 0; i < count; ++i) {
        const float r = kFirstRadius * std::sqrt(unit(random)) * 0.97f;
        const float a = 6.2831853f * unit(random);
        spots.push_back({r * std::cos(a), 1.0f, r * std::sin(a)});
    }
    return spots;
}

void Report(benchmark::State& state, int64_t frames, double seconds) {
    const double players = static_cast<double>(state.range(0));
    state.counters["fps"] = static_cast<double>(frames) / seconds;
    state.counters["ns_per_player_frame"] = seconds * 1e9 / (static_cast<double>(frames) * players);
    state.counters["frames"] = static_cast<double>(frames);
    state.SetIterationTime(seconds);
}

void BM_MatchRuntime(benchmark::State& state) {
    tarvex::RegisterAllTypes();
    const int64_t count = state.range(0);
    for (auto _ : state) {
        const int64_t before = bench_heap::Held();
        auto runtime = std::make_unique<engine::Runtime>();
        runtime->scenes().AddScene("Bench", kMatch);
        runtime->random().Seed(1);
        runtime->LoadScene("Bench");
        runtime->Frame();
        const int64_t withZone = bench_heap::Held();
        int64_t outsideEver = 0;
        std::vector<Cirvane::SimpleHealth*> players;
        for (const auto& spot : Spots(count)) {
            auto& player = runtime->CreateObject("Player");
            player.transform().SetPosition(spot);
            auto& health = player.AddComponent<Cirvane::SimpleHealth>();
            health.Health = 1e7f;
            players.push_back(&health);
        }
        runtime->Frame();
        const int64_t withPlayers = bench_heap::Held();
        int64_t peak = withPlayers;

        bool over = false;
        auto* zone = runtime->FindFirst<Cirvane::Zone>();
        zone->Events.EndOfLastStep.AddListener([&](Cirvane::Zone::Timer&) { over = true; });
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!over) {
            runtime->Frame();
            ++frames;
            peak = std::max(peak, bench_heap::Held());
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto* p : players)
            outsideEver += p->Health < 1e7f ? 1 : 0;

        Report(state, frames, seconds);
        state.counters["bytes_per_player"] =
            static_cast<double>(withPlayers - withZone) / static_cast<double>(count);
        state.counters["peak_bytes_per_player"] =
            static_cast<double>(peak - withZone) / static_cast<double>(count);
        state.counters["outside_share"] =
            static_cast<double>(outsideEver) / static_cast<double>(count);
        state.counters["zone_bytes"] = static_cast<double>(withZone - before);
    }
}

/// The limit: the same flat distance test and one-second gate over a plain array, with the
/// circle moving as the zone moves it (the zone's own computation, once a frame).
void BM_MatchPlainLoop(benchmark::State& state) {
    struct Player {
        float x, y, z;
        float health;
        bool wait;
        float waitUntil;
    };
    const int64_t count = state.range(0);
    for (auto _ : state) {
        std::vector<Player> players;
        for (const auto& spot : Spots(count))
            players.push_back({spot.x, spot.y, spot.z, 1e7f, false, 0.0f});

        // The zone's timeline: five waits of 20 s, shrinks of 67.5 s (x4) and 135 s.
        const float radii[] = {300, 255, 210, 165, 120, 30};
        const float xs[] = {0, 20, 40, 60, 80, 120}, zs[] = {0, 10, 20, 30, 40, 60};
        const float ys[] = {5, 0, 0, 0, 0, 2};
        const float shrinks[] = {67.5f, 67.5f, 67.5f, 67.5f, 135.0f};
        int step = 0;
        float phaseStart = 0.0f;
        bool shrinking = false;
        double clock = 0.0;
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        while (step < 5) {
            const float now = static_cast<float>(clock);
            // The circle for this frame.
            float cx = xs[step], cy = ys[step], cz = zs[step], r = radii[step];
            if (!shrinking && now >= phaseStart + 20.0f) {
                shrinking = true;
                phaseStart = now;
            }
            if (shrinking) {
                float a = std::fmin(1.0f, (now - phaseStart) / shrinks[step]);
                cx += (xs[step + 1] - cx) * a;
                cy += (ys[step + 1] - cy) * a;
                cz += (zs[step + 1] - cz) * a;
                r += (radii[step + 1] - r) * a;
                if (now >= phaseStart + shrinks[step]) {
                    ++step;
                    shrinking = false;
                    phaseStart = now;
                }
            }
            // Every player: the distance test unless pausing; a pause that has run out ends
            // after the test, so that hits are one second and one frame apart as in the game.
            const float damage = static_cast<float>(step + 1);
            for (auto& p : players) {
                if (!p.wait) {
                    const float dx = p.x - cx, dz = p.z - cz;
                    const float d = std::sqrt(dx * dx + dz * dz);
                    if (d > r) {
                        p.wait = true;
                        p.waitUntil = now + 1.0f;
                        p.health -= damage;
                    }
                } else if (now >= p.waitUntil) {
                    p.wait = false;
                }
            }
            benchmark::ClobberMemory();
            clock += kFrame;
            ++frames;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int64_t outsideEver = 0;
        for (const auto& p : players)
            outsideEver += p.health < 1e7f ? 1 : 0;
        benchmark::DoNotOptimize(outsideEver);
        Report(state, frames, seconds);
        state.counters["bytes_per_player"] = sizeof(Player);
        state.counters["outside_share"] =
            static_cast<double>(outsideEver) / static_cast<double>(count);
    }
}

/// Side by side in one run, smallest first. Each match is played three times: a virtual
/// machine's timings move by a fifth between runs, and the median steadies the ratio. Memory
/// counters are read from the "max" row.
void ThreeMatchesPerSize(benchmark::internal::Benchmark* b) {
    b->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::ranges::max_element(v); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_MatchPlainLoop)->Apply(ThreeMatchesPerSize);
BENCHMARK(BM_MatchRuntime)->Apply(ThreeMatchesPerSize);

BENCHMARK_MAIN();
