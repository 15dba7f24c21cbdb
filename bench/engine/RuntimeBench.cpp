// The runtime's per-frame costs beside plain C++ doing the same work: dispatching a trivial
// per-frame handler to N components, resuming N routines once a frame, and running N delayed
// calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registration.h"

using namespace engine;

namespace {

int gSink = 0;

class Counter : public Component {
  public:
    void Update() override { ++count; }
    void Bump() { ++count; }
    Routine EveryFrame() {
        while (true) {
            ++count;
            co_await NextFrame();
        }
    }
    int count = 0;

    static void Describe(TypeBuilder<Counter>& t) {
        t.Name("Bench.Counter");
        t.Operation("Bump", &Counter::Bump);
    }
};

/// The baseline: the same virtual call over a plain array of heap objects.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainCounter final : PlainBase {
    void Update() override { ++count; }
    int count = 0;
};

/// The same virtual call over heap objects as large as a component, each allocated beside an
/// object-sized block as a scene object's would be: the memory the runtime walks, without it.
template <size_t Size>
struct PaddedCounter final : PlainBase {
    void Update() override { ++count; }
    int count = 0;
    char padding[Size];
};
using ComponentSized = PaddedCounter<sizeof(Counter) - sizeof(PlainCounter)>;

void BM_PlainVirtualLoopComponentSized(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    std::vector<std::unique_ptr<char[]>> neighbours;
    for (int64_t i = 0; i < state.range(0); ++i) {
        neighbours.push_back(std::make_unique<char[]>(sizeof(SceneObject) + sizeof(Transform)));
        objects.push_back(std::make_unique<ComponentSized>());
    }
    for (auto _ : state) {
        for (auto& o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::unique_ptr<Runtime> MakeRuntime(int64_t count, std::vector<Counter*>* counters = nullptr) {
    RegisterEngineTypes();
    TypeRegistry::Global().Register<Counter>();
    auto runtime = std::make_unique<Runtime>();
    for (int64_t i = 0; i < count; ++i) {
        auto& c = runtime->CreateObject("C").AddComponent<Counter>();
        if (counters) counters->push_back(&c);
    }
    runtime->Frame();  // starts
    return runtime;
}

void BM_FrameDispatch(benchmark::State& state) {
    auto runtime = MakeRuntime(state.range(0));
    for (auto _ : state)
        runtime->Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The floor for dispatch: the same components, called directly (no virtual call) in a plain
/// loop over an array of pointers in creation order.
void BM_DirectCallsSameObjects(benchmark::State& state) {
    std::vector<Counter*> counters;
    auto runtime = MakeRuntime(state.range(0), &counters);
    for (auto _ : state) {
        for (Counter* c : counters)
            c->Counter::Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The frame's fixed cost: a whole frame of a runtime without any object.
void BM_EmptyFrame(benchmark::State& state) {
    auto runtime = MakeRuntime(0);
    for (auto _ : state)
        runtime->Frame();
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state) {
        for (auto& o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Routines: N components each resuming one routine every frame (their Update is trivial too).
void BM_RoutineResume(benchmark::State& state) {
    std::vector<Counter*> counters;
    auto runtime = MakeRuntime(state.range(0), &counters);
    for (Counter* c : counters)
        c->StartRoutine(c->EveryFrame());
    for (auto _ : state)
        runtime->Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Delayed calls: N calls by name, each due next frame, issued and run every frame.
void BM_DelayedCalls(benchmark::State& state) {
    std::vector<Counter*> counters;
    auto runtime = MakeRuntime(state.range(0), &counters);
    for (auto _ : state) {
        for (Counter* c : counters)
            c->Invoke("Bump", 0.0f);
        runtime->Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The baseline for both: a queue of pending calls through std::function, drained once.
void BM_PlainCallQueue(benchmark::State& state) {
    std::vector<PlainCounter> objects(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void()>> queue;
    for (auto _ : state) {
        for (auto& o : objects)
            queue.emplace_back([&o] { o.Update(); });
        for (auto& call : queue)
            call();
        queue.clear();
        benchmark::ClobberMemory();
    }
    gSink += objects.empty() ? 0 : objects[0].count;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DirectCallsSameObjects)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PlainVirtualLoopComponentSized)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DelayedCalls)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PlainCallQueue)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
