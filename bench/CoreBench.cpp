// Core benchmarks: per-frame dispatch, indexed look-ups, and a whole-frame scenario through the
// real frame loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench/Mover.h"
#include "host/core/Engine.h"

namespace bench {

class Counter : public host::Component {
    HOST_COMPONENT(Counter, host::Component)
    void OnFrame() override { ++frames; }
    int frames = 0;
};
HOST_REGISTER_COMPONENT(Counter, 0) {}

class Marker : public host::Component {
    HOST_COMPONENT(Marker, host::Component)
};
HOST_REGISTER_COMPONENT(Marker, 0) {}

}  // namespace bench

using namespace host;

// (a) Per-frame dispatch for 10,000 objects with one per-frame component each; reported per
// component.
static void BM_FrameDispatch(benchmark::State& state) {
    Engine engine;
    const int n = 10000;
    for (int i = 0; i < n; ++i) SceneObject::Create("o")->AddComponent<bench::Counter>();
    engine.Tick(1.0f / 60);
    for (auto _ : state) engine.Tick(1.0f / 60);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// (b) Look-ups by type, tag and name among `range` objects; the cost should not grow with it.
static void BM_LookUps(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = SceneObject::Create("obj" + std::to_string(i));
        o->SetTag(i % 2 ? "Odd" : "Even");
    }
    SceneObject* target = SceneObject::Create("Target");
    target->SetTag("Player");
    target->AddComponent<bench::Marker>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.FindFirst<bench::Marker>());
        benchmark::DoNotOptimize(engine.FindWithTag("Player"));
        benchmark::DoNotOptimize(engine.FindByName("Target"));
    }
}
BENCHMARK(BM_LookUps)->Arg(100)->Arg(1000)->Arg(10000);

// (c) Unloading a scene of `range` root objects, each with one component; the cost per root
// should not grow with the count.
static void BM_UnloadScene(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Scene& scene = engine.CreateScene("Many");
        for (int i = 0; i < n; ++i) SceneObject::Create("root", &scene)->AddComponent<bench::Marker>();
        state.ResumeTiming();
        engine.UnloadScene(scene);
    }
    state.counters["ns_per_root"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnloadScene)->Arg(25000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// (d) The whole-frame scenario: 10,000 movers, 600 frames at a fixed 1/60 s.
static void ScenarioMovers() {
    Engine engine;
    for (int i = 0; i < 10000; ++i) SceneObject::Create("mover")->AddComponent<bench::Mover>();
    engine.Tick(1.0f / 60);
    auto start = std::chrono::steady_clock::now();
    const int frames = 600;
    engine.RunFrames(frames, 1.0f / 60);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("scenario movers: %.1f us/frame\n", us / frames);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScenarioMovers();
    return 0;
}
