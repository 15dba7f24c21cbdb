// The shots' effects headless: the match scene as Zain with the AK-47, firing one shot a frame, in
// turn at an AI shooter 8 m ahead (a hit flash) and at the ground 3 m ahead (a spark), every shot
// with its muzzle flash and the view's recoil. Two cases in one run: the scene as it is, and the
// same scene with its ShotEffects object switched off. Each iteration is one shot and one frame of
// 1/60 s. Besides the time, each case counts the heap allocations made inside the shot itself
// (ShooterWeapon::Fire with everything that hears of it) and the scene's objects and pool blocks
// after the run against before it: once the pools are filled, a shot allocates nothing and makes
// nothing.

#include <benchmark/benchmark.h>

#include <memory>

#include <glm/geometric.hpp>

#include "app/Types.h"
#include "bench/zone/HeapCount.h"
#include "characters/CharacterChoice.h"
#include "engine/Engine.h"
#include "engine/core/Pool.h"
#include "packages/character/AIShooter.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUpShots = 60;

struct ShootingMatch {
    engine::SceneLibrary library{TARVEX_SCENES_DIR};
    std::unique_ptr<engine::Runtime> runtime;
    engine::SceneObject* hero = nullptr;
    engine::SceneObject* enemy = nullptr;
    character::ShooterWeapon* ak = nullptr;
    long long shots = 0;

    explicit ShootingMatch(bool effects) {
        tarvex::RegisterAllTypes();
        runtime = std::make_unique<engine::Runtime>(library);
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(kFrame));
        runtime->random().Seed(3);
        runtime->ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine =
            Tarvex::GameManager::CharacterIdentifier::ZAIN;
        runtime->LoadScene("mobileXXX");
        for (int i = 0; i < 30 && !runtime->FindObject("Zain"); ++i)
            runtime->Frame();
        runtime->log().SetKeepEntries(false);
        runtime->FindObject("ShotEffects")->SetActive(effects);
        hero = runtime->FindObject("Zain");
        auto* shooter = hero->GetComponent<character::Shooter>();
        shooter->Equip(2);
        ak = shooter->Current();
        ak->magazineSize = ak->ammo = 1 << 30;
        ak->fireInterval = 0.0f;
        ak->damage = 0.0f;
        // One AI shooter ahead, holding its fire, to be hit.
        enemy = runtime->FindObject("Enemies/Enemy 4");
        enemy->GetComponent<character::AIShooter>()->SetEnabled(false);
        enemy->transform().SetPosition(hero->transform().position() +
                                       hero->transform().forward() * 8.0f);
        runtime->Frame();
        for (int i = 0; i < kWarmUpShots; ++i)
            ShotAndFrame();
    }

    /// One shot and one frame; returns the allocations made inside the shot.
    long long ShotAndFrame() {
        const engine::Vector3 at =
            shots % 2 ? enemy->transform().position() + engine::Vec3::up
                      : hero->transform().position() + hero->transform().forward() * 3.0f;
        const engine::Vector3 from = ak->muzzle->position();
        const int64_t before = bench_heap::Allocations();
        ak->Fire({from, glm::normalize(at - from)});
        const int64_t made = bench_heap::Allocations() - before;
        ++shots;
        runtime->Frame();
        return made;
    }
};

void Shots(benchmark::State& state) {
    ShootingMatch match(state.range(0) != 0);
    const size_t objects = match.runtime->AllObjects().size();
    const size_t blocks = engine::detail::CurrentPoolUsage().blockBytes;
    long long inShots = 0;
    for (auto _ : state)
        inShots += match.ShotAndFrame();
    const double n = static_cast<double>(state.iterations());
    state.counters["allocations/shot"] = static_cast<double>(inShots) / n;
    state.counters["objects+"] =
        static_cast<double>(match.runtime->AllObjects().size()) - static_cast<double>(objects);
    state.counters["poolBytes+"] =
        static_cast<double>(engine::detail::CurrentPoolUsage().blockBytes) -
        static_cast<double>(blocks);
    state.counters["frames/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(Shots)
    ->ArgName("effects")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
