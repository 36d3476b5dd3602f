// Whole bot-played games: on the rules core alone, as `ludo simulate` plays them, and through the
// real board setup, rules engine, routines and tweens, as `ludo simulate --scene` does. Items per
// second is games per second.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/simulation.hpp"
#include "board_data/positions.hpp"
#include "engine/log.hpp"

namespace {

// The position texts, read from the folder on the first call and then shared by both benchmarks,
// so no file reading falls inside their loops. A text that is not found is stored empty, and the
// failure shows only when the data is used.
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
    // One simulation plays all the games of a run, so building it is not timed.
    ludo::app::Simulation sim(static_cast<ludo::PlayerCount>(state.range(0)), 1, PositionData());
    long rolls = 0;
    for (auto _ : state) {
        const ludo::app::SimGameResult r = sim.PlayGame();
        if (!r.finished) state.SkipWithError("a game did not finish (position data not found?)");
        rolls += r.rolls;
    }
    state.SetItemsProcessed(state.iterations());
    // Divided as doubles to keep the fraction: 7 rolls over 2 games would give 3.5.
    state.counters["rolls_per_game"] = static_cast<double>(rolls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulatedGames)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_CoreGames(benchmark::State& state) {
    const int seats = static_cast<int>(state.range(0));
    std::string why;
    // Loaded once, ahead of the loop; on failure the reason in why becomes the benchmark's error.
    const std::optional<ludo::rules::Board> board = ludo::app::LoadSimulationBoard(PositionData(), seats, why);
    if (!board) {
        state.SkipWithError(why.c_str());
        return;
    }
    const ludo::app::CoreSimulation sim(*board, seats);
    long rolls = 0;
    std::uint64_t game = 0;
    for (auto _ : state) {
        // The game number goes into the seed, so each iteration asks for its own game. It starts
        // from 0 on every call, so runs of equal length pass the same arguments.
        const ludo::app::SimGameResult r = sim.PlayGame(engine::GameSeed(1, game), static_cast<int>(game));
        ++game;
        if (!r.finished) state.SkipWithError("a game did not finish");
        rolls += r.rolls;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rolls_per_game"] = static_cast<double>(rolls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoreGames)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
