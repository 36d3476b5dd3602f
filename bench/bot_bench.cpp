// The Hard bot's choices: positions met by a Hard seat in seeded games against the rules' bot,
// chosen again one after another. Items per second is choices per second; p999_us is the 99.9th
// percentile of the time of one choice, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "board_data/paths_board.hpp"
#include "engine/devices.hpp"
#include "rules/bot_level.hpp"

namespace {

struct Position {
    ludo::rules::State state;
    int seat, face;
    std::uint8_t movable;
};

// The positions of 20 four-seat games in which seat 0 plays Hard and the others Normal.
const std::vector<Position>& Positions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> out;
        engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
        const auto board = ludo::LoadPathsBoard(folder, 4);
        if (!board) return out;
        for (int game = 0; game < 20; ++game) {
            engine::SeededRandom random(static_cast<std::uint64_t>(game) + 1);
            auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
            auto choose = [&](const ludo::rules::State& s, int seat, int face, std::uint8_t movable) {
                if (seat != 0) return ludo::rules::BotChoiceAmong(s, seat, face, movable);
                out.push_back({s, seat, face, movable});
                return ludo::rules::HardChoice(s, seat, face, movable);
            };
            ludo::rules::State s = ludo::rules::NewGame(*board, 4);
            for (int rolls = 0; !ludo::rules::IsGameOver(s) && rolls < 100000; ++rolls) ludo::rules::PlayRoll(s, draw, choose);
        }
        return out;
    }();
    return positions;
}

void BM_HardChoice(benchmark::State& state) {
    const std::vector<Position>& positions = Positions();
    if (positions.empty()) {
        state.SkipWithError("the position data was not found");
        return;
    }
    std::vector<float> micros;
    micros.reserve(1 << 16);
    size_t at = 0;
    for (auto _ : state) {
        const Position& p = positions[at];
        at = at + 1 == positions.size() ? 0 : at + 1;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ludo::rules::HardChoice(p.state, p.seat, p.face, p.movable));
        micros.push_back(std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations());
    std::sort(micros.begin(), micros.end());
    state.counters["p999_us"] = static_cast<double>(micros[micros.size() * 999 / 1000]);
    state.counters["positions"] = static_cast<double>(positions.size());
}
BENCHMARK(BM_HardChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
