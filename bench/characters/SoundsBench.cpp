// What the sounds cost in the steady state: a character walking (a footstep every 0.4 s, from a
// source at its feet) while its gun fires every frame (a shot sound each time, on the gun's
// source), with the sounds on, beside the same frames with both sources taken away, in the same
// run. The clips are read from their WAV files, so that their names are longer than a string
// keeps in place: a one-shot that copied its clip into new storage would allocate. Counted:
// heap allocations a frame, steps and shots a frame.
//
// Each iteration is one frame of 1/60 s.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Types.h"
#include "bench/zone/HeapCount.h"
#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/SceneLibrary.h"
#include "packages/character/Footsteps.h"
#include "packages/character/ShooterWeapon.h"

namespace {

using engine::Json;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUpFrames = 600;
/// Frames between two returns to the start (a move at once, no step), so that the walk stays on
/// the ground however long the benchmark runs.
constexpr int kLap = 1200;

Json Clip(const char* name) {
    return {{"clip", name}, {"file", std::string("audio/") + name + ".wav"}};
}

Json Scene() {
    Json hero = {
        {"name", "Hero"},
        {"layer", 8},
        {"components",
         {{{"type", "CharacterController"},
           {"center", {0, 0.9, 0}},
           {"radius", 0.4},
           {"height", 1.8}},
          {{"type", "ShooterMeleeInput"}},
          {{"type", "ThirdPersonController"}},
          {{"type", "Footsteps"},
           {"source", {{"ref", "Hero/Feet"}, {"component", "AudioSource"}}},
           {"clips",
            {Clip("Footstep1"), Clip("Footstep2"), Clip("Footstep3"), Clip("Footstep4")}}}}},
        {"children",
         {{{"name", "Feet"},
           {"components",
            {{{"type", "AudioSource"}, {"playOnAwake", false}, {"spatialBlend", 1}}}}},
          {{"name", "Gun"},
           {"position", {0.4, 1.3, 0.5}},
           {"components",
            {{{"type", "AudioSource"}, {"playOnAwake", false}, {"clip", Clip("RifleShot")}},
             {{"type", "ShooterWeapon"},
              {"fireInterval", 0},
              {"magazineSize", 1 << 30},
              {"ammo", 1 << 30},
              {"range", 50},
              {"shotSound", {{"ref", "Hero/Gun"}, {"component", "AudioSource"}}}}}}}}}};
    Json objects =
        Json::array({{{"name", "Ground"},
                      {"position", {0, -0.5, 0}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}},
                     {{"name", "Wall"},
                      {"position", {0, 1, 60}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {40, 4, 1}}}}}},
                     hero});
    return {{"name", "Sounds"}, {"objects", objects}};
}

struct Walk {
    engine::SceneLibrary library{TARVEX_SCENES_DIR};
    std::unique_ptr<engine::Runtime> runtime;
    character::Footsteps* steps = nullptr;
    character::ShooterWeapon* gun = nullptr;
    int frame = 0;

    explicit Walk(bool sounds) {
        tarvex::RegisterAllTypes();
        library.AddScene("Sounds", Scene().dump());
        runtime = std::make_unique<engine::Runtime>(library);
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(kFrame));
        runtime->LoadScene("Sounds");
        runtime->Frame();
        runtime->log().SetKeepEntries(false);
        steps = runtime->FindObject("Hero")->GetComponent<character::Footsteps>();
        gun = runtime->FindObject("Hero/Gun")->GetComponent<character::ShooterWeapon>();
        if (!sounds) {
            steps->source = nullptr;
            gun->shotSound = nullptr;
        }
        runtime->input().SetAxis("Vertical", 1.0f);
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
    }
    void Frame() {
        // Walking along +z towards the wall, firing at it.
        engine::Transform& hero = runtime->FindObject("Hero")->transform();
        if (frame % kLap == 0) hero.SetPosition({0, 0, -50});
        gun->Fire(engine::Ray{gun->transform().position(), engine::Vector3(0, 0, 1)});
        runtime->Frame();
        ++frame;
    }
};

void Frames(benchmark::State& state) {
    Walk walk(state.range(0) != 0);
    const int stepsBefore = walk.steps->steps;
    const int shotsBefore = walk.gun->shotsFired;
    const int64_t allocationsBefore = bench_heap::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        walk.Frame();
        ++frames;
    }
    const double n = static_cast<double>(frames);
    state.counters["allocs/frame"] =
        static_cast<double>(bench_heap::Allocations() - allocationsBefore) / n;
    state.counters["steps/frame"] = (walk.steps->steps - stepsBefore) / n;
    state.counters["shots/frame"] = (walk.gun->shotsFired - shotsBefore) / n;
    state.SetLabel(state.range(0) ? "sounds on" : "sounds off");
}

}  // namespace

BENCHMARK(Frames)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
