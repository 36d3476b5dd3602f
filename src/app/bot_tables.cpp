/*
 * Plays many games on the rules core across several threads and prints what they add up to. Each
 * chunk of games fills its own Tally through PlayGames, and the calling thread merges the chunks
 * into one total, so the counters need no lock. The tables are printed after every thread has
 * finished, and only if no game was left unfinished. Places and faces depend on the options alone,
 * while the choice times and the speed vary from run to run.
 */
#include "app/bot_tables.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/chunked_games.hpp"
#include "app/simulation.hpp"
#include "engine/stats.hpp"
#include "rules/house_rules.hpp"
#include "stores/dice_record.hpp"

namespace ludo::app {

namespace {

using Clock = std::chrono::steady_clock;

// What one thread's games add up to.
struct Tally {
    // The last place is column players - 1, so a two-player run fills only columns 0 and 1.
    std::array<std::array<long long, 4>, 4> places{};  // [seat][place]
    // One entry per choice, not a running sum, because the median and the 99.9% figure need the
    // whole sorted list.
    std::array<std::vector<float>, 3> choiceMicros;    // by level: microseconds per choice
    std::array<std::array<long long, 6>, 4> drawn{};   // [seat][face - 1]
    std::array<std::array<long long, 6>, 4> shown{};
    long long rolls = 0;
    long long unfinished = 0;
};

// Adds `from` into `to`; the choice times are sorted before they are read, so the order of adding
// does not matter.
void Merge(Tally& to, const Tally& from) {
    for (size_t s = 0; s < 4; ++s)
        for (size_t f = 0; f < 6; ++f) {
            to.drawn[s][f] += from.drawn[s][f];
            to.shown[s][f] += from.shown[s][f];
            // Places have four columns and faces six; without the guard the shared loop would run
            // past the end of the places.
            if (f < 4) to.places[s][f] += from.places[s][f];
        }
    for (size_t l = 0; l < 3; ++l)
        to.choiceMicros[l].insert(to.choiceMicros[l].end(), from.choiceMicros[l].begin(), from.choiceMicros[l].end());
    to.rolls += from.rolls;
    to.unfinished += from.unfinished;
}

void PlayGames(const BotTableOptions& o, const rules::Board& board, long long first, long long last, Tally& t) {
    for (long long g = first; g < last; ++g) {
        // Each game's numbers come from the seed and its number only, whatever the threads: the
        // same games as `ludo simulate` plays with the same seed when every seat is Normal.
        const std::uint64_t gameSeed = engine::GameSeed(o.seed, static_cast<std::uint64_t>(g));
        // A fresh generator per game, so no game depends on how many numbers an earlier one used
        // or on which thread played it.
        engine::SeededRandom random(gameSeed);
        auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
        auto choose = [&](const rules::State& s, int seat, int face, std::uint8_t movable) {
            const BotLevel level = o.bots[static_cast<size_t>(seat)];
            const auto start = Clock::now();
            const int k = rules::LevelChoice(level, s, seat, face, movable, gameSeed);
            // The level's value is the index, so it must stay within 0 to 2. The clock is read
            // before the vector grows, which keeps that cost out of the measured time.
            t.choiceMicros[static_cast<size_t>(level)].push_back(
                std::chrono::duration<float, std::micro>(Clock::now() - start).count());
            return k;
        };
        rules::State s = rules::NewGame(board, o.players, o.rules);
        t.rolls += rules::PlayOut(s, draw, choose, 100000, [&t](const rules::RollRecord& r) {
            // Faces run from 1 to 6 and the columns from 0 to 5, so a six lands in column 5. The
            // drawn and the shown face are counted apart because a roll record carries both.
            ++t.drawn[static_cast<size_t>(r.seat)][static_cast<size_t>(r.roll.drawn - 1)];
            ++t.shown[static_cast<size_t>(r.seat)][static_cast<size_t>(r.roll.face - 1)];
        });
        // PlayOut can return with the game still open. Such a game gets no places, though its
        // rolls and faces are already counted; RunBotTables then prints no tables at all.
        if (!rules::IsGameOver(s)) {
            ++t.unfinished;
            continue;
        }
        // Winners are stored in finishing order, and a seat that is not among them takes the last
        // place. With four players and winners 2, 0, 3, seat 2 is first, seat 0 second, seat 3
        // third, and seat 1 gets column 3.
        for (int p = 0; p < s.winnerCount; ++p) ++t.places[static_cast<size_t>(s.winners[p])][static_cast<size_t>(p)];
        for (int seat = 0; seat < o.players; ++seat)
            if (!s.IsWinner(seat)) ++t.places[static_cast<size_t>(seat)][static_cast<size_t>(o.players - 1)];
    }
}

void PrintFaces(const char* what, const std::array<long long, 6>& faces) {
    std::printf("%-14s", what);
    for (long long c : faces) std::printf(" %10lld", c);
    std::printf("\n");
}

}  // namespace

int RunBotTables(const BotTableOptions& o, const engine::IResources& resources) {
    const std::optional<rules::Board> board = LoadPathsBoard(resources, o.players);
    if (!board) {
        std::fprintf(stderr, "ludo simulate: the position data of the paths is missing\n");
        return 1;
    }
    // No more threads than games: 8 jobs for 3 games start 3 threads.
    const int jobs = std::max(1, static_cast<int>(std::min<long long>(o.jobs, o.games)));
    const auto wallStart = Clock::now();
    Tally all;
    // About eight chunks per thread, held between 1 and 256 games. 1000 games on 4 threads give
    // 1000 / 32 = 31 per chunk, and 100 games on 16 threads give 0, raised to 1.
    const long long perChunk = std::clamp<long long>(o.games / (8LL * jobs), 1, 256);
    PlayInChunks<Tally>(
        o.games, jobs, perChunk, false,
        [&] {
            return [&](long long first, long long last, Tally& t, std::string*) { PlayGames(o, *board, first, last, t); };
        },
        [&all](const Tally& chunk, const std::string&) {
            // Runs on the calling thread, one chunk at a time; returning true keeps the run going.
            Merge(all, chunk);
            return true;
        });
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

    if (all.unfinished > 0) {
        std::fprintf(stderr, "ludo simulate: %lld games did not finish\n", all.unfinished);
        return 1;
    }

    std::printf("ludo simulate: %lld games, %d players, seed %llu, bots", o.games, o.players,
                static_cast<unsigned long long>(o.seed));
    for (int s = 0; s < o.players; ++s) std::printf("%s%s", s ? "," : " ", BotLevelName(o.bots[static_cast<size_t>(s)]));
    if (!(o.rules == rules::Options{})) std::printf(", rules %s", rules::RulesName(o.rules).c_str());
    std::printf("\n");
    // The final column is always headed "last", so a two-player table shows just "first" and
    // "last".
    static const char* kPlaceNames[] = {"first", "second", "third"};
    std::printf("seat  level ");
    for (int p = 0; p < o.players - 1; ++p) std::printf("  %8s", kPlaceNames[p]);
    std::printf("  %8s  first share\n", "last");
    for (int s = 0; s < o.players; ++s) {
        std::printf("%4d  %-6s", s, BotLevelName(o.bots[static_cast<size_t>(s)]));
        for (int p = 0; p < o.players; ++p) std::printf("  %8lld", all.places[static_cast<size_t>(s)][static_cast<size_t>(p)]);
        std::printf("  %10.1f%%\n", 100.0 * static_cast<double>(all.places[static_cast<size_t>(s)][0]) / static_cast<double>(o.games));
    }
    for (size_t l = 0; l < 3; ++l) {
        auto& t = all.choiceMicros[l];
        // A level that made no choice has no times, and the lookups below need at least one entry.
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        // Both positions stay inside the sorted list: 2000 times give index 1000 for the median
        // and 1998 for 99.9%.
        std::printf("%s: %zu choices, %.1f us median, %.1f us at 99.9%%, %.1f us worst\n",
                    BotLevelName(static_cast<BotLevel>(l)), t.size(), static_cast<double>(t[t.size() / 2]),
                    static_cast<double>(t[t.size() * 999 / 1000]), static_cast<double>(t.back()));
    }
    std::printf("mean rolls per game: %.1f\n", static_cast<double>(all.rolls) / static_cast<double>(o.games));
    std::printf("games per second: %.0f (%.3f s wall, %d threads)\n", static_cast<double>(o.games) / wall, wall, jobs);

    if (o.diceReport) {
        std::printf("\ndice report: faces drawn and shown by seat\n%-14s", "");
        for (int f = 1; f <= 6; ++f) std::printf(" %10d", f);
        std::printf("\n");
        std::array<long long, 6> drawn{}, shown{};
        for (int s = 0; s < o.players; ++s) {
            const std::string seat = "seat " + std::to_string(s);
            PrintFaces((seat + " drawn").c_str(), all.drawn[static_cast<size_t>(s)]);
            PrintFaces((seat + " shown").c_str(), all.shown[static_cast<size_t>(s)]);
            for (size_t f = 0; f < 6; ++f) {
                drawn[f] += all.drawn[static_cast<size_t>(s)][f];
                shown[f] += all.shown[static_cast<size_t>(s)][f];
            }
        }
        PrintFaces("all drawn", drawn);
        PrintFaces("all shown", shown);
        // Only the drawn faces, summed over the seats, are tested; the shown ones are just
        // printed. Six faces leave five degrees of freedom.
        const engine::FairDieTest test = engine::TestFairDie(drawn);
        std::printf("drawn faces: chi-square %.2f with 5 degrees of freedom; %s\n", test.chiSquare,
                    engine::FairDieSentence(test).c_str());
        std::printf("%s\n", kDiceRulesLine);
    }
    return 0;
}

}  // namespace ludo::app
