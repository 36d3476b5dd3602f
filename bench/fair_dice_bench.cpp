// The online dice: one roll dealt from the scheme's stream through the rules core (items per
// second is rolls), and the whole check of a four-seat game's room log, as `ludo verify` and Check
// the dice run it (items per second is rolls checked).
#include <benchmark/benchmark.h>

#include "board_data/paths_board.hpp"
#include "engine/log.hpp"
#include "fair/check.hpp"

namespace {

namespace fair = ludo::fair;
namespace rules = ludo::rules;

fair::Bytes32 Pattern(int first) {
    fair::Bytes32 b{};
    for (int i = 0; i < 32; ++i) b[static_cast<size_t>(i)] = static_cast<std::uint8_t>(first + i);
    return b;
}

rules::Board FourSeatBoard() {
    engine::LogSink quiet([](std::string_view) {});
    const engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
    return ludo::LoadPathsBoard(folder, 4).value_or(rules::Board{});
}

void BM_FairRoll(benchmark::State& state) {
    const fair::Bytes32 seed = Pattern(0), key = fair::CombinedKey({{0, Pattern(0x40)}}), link = Pattern(0x80);
    rules::State s = rules::NewGame(FourSeatBoard(), 4);
    s.Place(0, 0, 10);  // on the board, so that the drawn number is the face
    std::uint32_t n = 0;
    for (auto _ : state) {
        fair::FaceStream stream(seed, key, n++, &link);
        s.sixes = 0;
        benchmark::DoNotOptimize(rules::Roll(s, 0, stream));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FairRoll);

// A four-seat game of bots dealt by the scheme, with its log as the server exports it.
fair::RoomLog BotGameLog(const rules::Board& board) {
    fair::RoomLog log;
    log.room = "K7WQ3M";
    log.seats = 4;
    const fair::Bytes32 seed = Pattern(0), key = fair::CombinedKey({});
    std::int64_t v = 0;
    auto add = [&](fair::LogEvent e, fair::EventKind kind, const char* type) {
        e.kind = kind, e.type = type, e.v = ++v;
        log.events.push_back(e);
    };
    fair::LogEvent e;
    e.commitment = fair::SeedCommitment(seed);
    add(e, fair::EventKind::SeedCommit, "seed_committed");
    e = {};
    e.key = key;
    add(e, fair::EventKind::Key, "dice_key");
    rules::State s = rules::NewGame(board, 4);
    auto choose = [](const rules::State& st, int seat, int face, std::uint8_t movable) {
        return rules::BotChoiceAmong(st, seat, face, movable);
    };
    for (std::uint32_t n = 0; n < 100'000; ++n) {
        fair::FaceStream stream(seed, key, n, nullptr);
        const rules::RollRecord r = rules::PlayRoll(s, stream, choose);
        e = {};
        e.n = n, e.seat = r.seat, e.by = fair::RollBy::Bot, e.drawn = r.roll.drawn, e.face = r.roll.face;
        add(e, fair::EventKind::Roll, "rolled");
        if (r.piece >= 0) {
            e = {};
            e.seat = r.seat, e.piece = r.piece;
            add(e, fair::EventKind::Move, "moved");
        }
        if (r.finish.gameOver) break;
    }
    e = {};
    e.seed = seed;
    add(e, fair::EventKind::Seed, "seed_revealed");
    return log;
}

void BM_CheckGameLog(benchmark::State& state) {
    const rules::Board board = FourSeatBoard();
    const std::string text = fair::WriteRoomLog(BotGameLog(board));
    int rolls = 0;
    for (auto _ : state) {
        std::string why;
        const auto log = fair::ReadRoomLog(text, why);
        const fair::CheckResult r = fair::CheckRoomLog(*log, board);
        if (!r.ok) state.SkipWithError(r.Summary().c_str());
        rolls = r.rolls;
    }
    state.SetItemsProcessed(state.iterations() * rolls);
    state.counters["rolls"] = rolls;
    state.counters["log_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckGameLog)->Unit(benchmark::kMillisecond);

}  // namespace
