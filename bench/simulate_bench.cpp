// Whole bot-played games through the real board setup, rules engine, routines and tweens, as
// `ludo simulate` plays them: items per second is games per second.
#include <benchmark/benchmark.h>

#include <string>

#include "app/simulation.hpp"
#include "board_data/positions.hpp"
#include "engine/log.hpp"

namespace {

engine::MemoryResources& PositionData() {
    static engine::MemoryResources memory = [] {
        engine::MemoryResources m;
        engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
        for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"}) {
            const std::string key = std::string(ludo::kPositionsFolder) + name;
            m.texts[key] = folder.Text(key).value_or("");
        }
        return m;
    }();
    return memory;
}

void BM_SimulatedGames(benchmark::State& state) {
    engine::LogSink quiet([](std::string_view) {});
    ludo::app::Simulation sim(static_cast<ludo::PlayerCount>(state.range(0)), 1, PositionData());
    long rolls = 0;
    for (auto _ : state) {
        const ludo::app::SimGameResult r = sim.PlayGame();
        if (!r.finished) state.SkipWithError("a game did not finish (position data not found?)");
        rolls += r.rolls;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rolls_per_game"] = static_cast<double>(rolls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulatedGames)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
