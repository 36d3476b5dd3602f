#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace {

struct Idle : engine::Component {};

engine::Routine Ticker(double period) {
    for (;;) co_await engine::Wait(period);
}

// A scene with 1,000 objects, each with a looping tween and a component whose routine waits.
// With `resuming`, the routines wait 0.1 to 1 seconds in a loop, so some resume every frame;
// otherwise they wait far beyond the run.
std::unique_ptr<engine::Scene> BusyScene(bool resuming) {
    auto scene = std::make_unique<engine::Scene>();
    const engine::Ease eases[] = {engine::Ease::Linear, engine::Ease::OutCirc, engine::Ease::OutCubic,
                                  engine::Ease::OutQuart, engine::Ease::Punch};
    std::vector<Idle*> hosts;
    for (int i = 0; i < 1000; ++i) {
        engine::SceneObject& o = scene->CreateObject("Obj" + std::to_string(i));
        hosts.push_back(&o.AddComponent<Idle>());
        scene->tweens().MoveLocal(o, {1, static_cast<float>(i % 7), 0}, 0.5f + (i % 10) * 0.1f).SetEase(eases[i % 5]).SetLoop();
    }
    scene->Begin();
    for (int i = 0; i < 1000; ++i) hosts[i]->StartRoutine(Ticker(resuming ? 0.1 + (i % 10) * 0.1 : 1e9));
    scene->Step(1.0 / 60);
    return scene;
}

void BM_FrameWaitingRoutines(benchmark::State& state) {
    auto scene = BusyScene(false);
    for (auto _ : state) scene->Step(1.0 / 60);
    state.counters["tweens"] = scene->tweens().Count();
    state.counters["routines"] = scene->scheduler().Count();
}
BENCHMARK(BM_FrameWaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_FrameResumingRoutines(benchmark::State& state) {
    auto scene = BusyScene(true);
    for (auto _ : state) scene->Step(1.0 / 60);
    state.counters["tweens"] = scene->tweens().Count();
    state.counters["routines"] = scene->scheduler().Count();
}
BENCHMARK(BM_FrameResumingRoutines)->Unit(benchmark::kMicrosecond);

// The game's pattern: a handful of short tweens alive at a time, each started, finished within a
// few frames and removed, one in four with a completion callback. Items are tweens.
void BM_ShortTweens(benchmark::State& state) {
    engine::Scene scene;
    std::vector<engine::SceneObject*> pieces;
    for (int i = 0; i < 16; ++i) pieces.push_back(&scene.CreateObject("Piece" + std::to_string(i)));
    scene.Begin();
    long started = 0;
    long completed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i, ++started) {
            engine::SceneObject& piece = *pieces[static_cast<size_t>(started % 16)];
            auto& tween = scene.tweens()
                              .MoveLocal(piece, {static_cast<float>(started % 5), 0, 0}, 0.05f)
                              .SetEase(engine::Ease::OutCirc);
            if (started % 4 == 0) tween.OnComplete([&completed] { ++completed; });
        }
        scene.Step(1.0 / 60);
    }
    state.SetItemsProcessed(started);
    state.counters["completed"] = static_cast<double>(completed);
}
BENCHMARK(BM_ShortTweens)->Unit(benchmark::kMicrosecond);

engine::Routine OneWait(double seconds) { co_await engine::Wait(seconds); }

// Routines as the turn cycle uses them: started, resumed once a few frames later, ended. Items are
// routines.
void BM_ShortRoutines(benchmark::State& state) {
    engine::Scene scene;
    Idle& host = scene.CreateObject("Host").AddComponent<Idle>();
    scene.Begin();
    long started = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i, ++started) host.StartRoutine(OneWait(0.05));
        scene.Step(1.0 / 60);
    }
    state.SetItemsProcessed(started);
    state.counters["pending"] = scene.scheduler().Count();
}
BENCHMARK(BM_ShortRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
