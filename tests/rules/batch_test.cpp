// The batch form against the core: every vector form this processor has plays the same games as
// the core's own roll loop (rules::PlayRoll with the rules' bot), roll for roll, on the shipped
// boards for two to four seats and on boards made to crowd the pieces together.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "rules/batch.hpp"
#include "shipped_board.hpp"

namespace ludo::testing {
namespace {

using rules::batch::Form;
using rules::batch::GameEnd;
using rules::batch::RollLine;

// The games as the batch plays them, by game number.
struct Recorder : rules::batch::Sink {
    // Multiplied by 1000003 before the game number is added, so games of different test seeds
    // start from different numbers: seed 1, game 5 gives 1000008 and seed 2, game 5 gives 2000011.
    std::uint64_t seed = 0;
    // Keyed by game number, so rolls of different games may arrive interleaved. Within one game
    // they must arrive in order, because Roll only appends.
    std::map<long long, std::vector<RollLine>> rolls;
    std::map<long long, GameEnd> ends;
    // Hands over the generator's state before a number is drawn from it. CoreGame seeds its own
    // generator with the same formula, and both sides play the same dice only while the two
    // formulas agree.
    rules::batch::GeneratorState Seed(long long game) override {
        const engine::SeededRandom random(seed * 1000003u + static_cast<std::uint64_t>(game));
        rules::batch::GeneratorState words;
        random.Words(words.data());
        return words;
    }
    void Roll(const RollLine& line) override { rolls[line.game].push_back(line); }
    void End(const GameEnd& end) override {
        // A second end is reported but still overwrites the first, so the size of `ends` alone
        // would not show it.
        EXPECT_FALSE(ends.count(end.game)) << "game " << end.game << " ended twice";
        ends[end.game] = end;
    }
};

// The same game on the core: one rules::PlayRoll after another.
std::vector<RollLine> CoreGame(const rules::Board& board, int seats, std::uint64_t seed, long long game, int maxRolls,
                               GameEnd& end) {
    // Must stay the same expression as in Recorder::Seed.
    engine::SeededRandom random(seed * 1000003u + static_cast<std::uint64_t>(game));
    auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
    auto bot = [](const rules::State& s, int seat, int face, std::uint8_t movable) {
        return rules::BotChoiceAmong(s, seat, face, movable);
    };
    rules::State s = rules::NewGame(board, seats);
    std::vector<RollLine> lines;
    bool over = false;
    // The cap is tested before each roll, so a game that ends exactly on roll number maxRolls
    // still counts as finished.
    while (!over && static_cast<int>(lines.size()) < maxRolls) {
        const rules::RollRecord r = rules::PlayRoll(s, draw, bot);
        RollLine line;
        // The roll number is the count of lines before this one is added, so a game's first roll
        // is 0.
        line.game = game, line.roll = static_cast<int>(lines.size()), line.seat = r.seat;
        line.drawn = r.roll.drawn, line.face = r.roll.face, line.movable = r.movable, line.piece = r.piece;
        // When no piece moved, from, to and captured keep the defaults of RollLine, and the batch
        // must report those same values.
        if (r.piece >= 0) {
            line.from = r.move.from, line.to = r.move.to;
            // One bit per captured piece, at seat * 4 + piece: seat 2's piece 3 sets bit 11, which
            // is 2048.
            for (int i = 0; i < r.move.capturedCount; ++i)
                line.captured |= static_cast<std::uint16_t>(1u << (r.move.captured[i].seat * 4 + r.move.captured[i].piece));
        }
        // Read after PlayRoll has changed the state, so a seat that finishes on this roll is
        // already in the list of this line.
        line.winnerCount = s.winnerCount;
        for (int w = 0; w < s.winnerCount; ++w) line.winners[static_cast<size_t>(w)] = s.winners[static_cast<size_t>(w)];
        // The finish result is consulted only when a piece moved; a roll without a move cannot end
        // the game.
        over = r.piece >= 0 && r.finish.gameOver;
        line.next = r.next;
        lines.push_back(line);
    }
    end.game = game, end.finished = over, end.rolls = static_cast<int>(lines.size());
    end.winnerCount = s.winnerCount, end.winners = s.winners;
    // Keeps the highest seat that is not a winner. In a game cut short several seats may qualify:
    // four seats and no winners give 3.
    for (int seat = 0; seat < seats; ++seat)
        if (!s.IsWinner(seat)) end.lastSeat = seat;
    return lines;
}

// Comparing text instead of fields makes a failed check print both rolls in full. The game number
// is left out here because the caller adds it to the message.
std::string Describe(const RollLine& l) {
    std::string w;
    for (int i = 0; i < l.winnerCount; ++i) w += std::to_string(l.winners[static_cast<size_t>(i)]);
    return "roll " + std::to_string(l.roll) + " seat " + std::to_string(l.seat) + " drawn " + std::to_string(l.drawn) +
           " face " + std::to_string(l.face) + " movable " + std::to_string(l.movable) + " piece " +
           std::to_string(l.piece) + " from " + std::to_string(l.from) + " to " + std::to_string(l.to) + " captured " +
           std::to_string(l.captured) + " winners " + w + " next " + std::to_string(l.next);
}

// Plays `games` games in `form` and on the core and checks every roll and every end.
void ExpectSameGames(Form form, const rules::Board& board, int seats, std::uint64_t seed, long long games,
                     int maxRolls = 1'000'000) {
    Recorder batch;
    batch.seed = seed;
    // The ASSERT checks leave only this helper, so a caller's loop goes on with its next
    // combination.
    ASSERT_TRUE(rules::batch::PlayGames(form, board, seats, 0, games, batch, true, maxRolls));
    // Checked before the loop because operator[] on the maps would quietly create an empty entry
    // for a game that never ended.
    ASSERT_EQ(static_cast<long long>(batch.ends.size()), games);
    for (long long g = 0; g < games; ++g) {
        GameEnd want;
        const std::vector<RollLine> core = CoreGame(board, seats, seed, g, maxRolls, want);
        const std::vector<RollLine>& got = batch.rolls[g];
        // The loop below indexes `got` by the core's length, so the lengths must agree first.
        ASSERT_EQ(got.size(), core.size()) << "game " << g;
        for (size_t r = 0; r < core.size(); ++r)
            ASSERT_EQ(Describe(got[r]), Describe(core[r])) << "game " << g;
        const GameEnd& end = batch.ends[g];
        EXPECT_EQ(end.finished, want.finished) << "game " << g;
        EXPECT_EQ(end.rolls, want.rolls) << "game " << g;
        EXPECT_EQ(end.lastSeat, want.lastSeat) << "game " << g;
        // Must hold before the winners are compared one by one, since the loop runs to this count.
        ASSERT_EQ(end.winnerCount, want.winnerCount) << "game " << g;
        for (int w = 0; w < end.winnerCount; ++w) EXPECT_EQ(end.winners[static_cast<size_t>(w)], want.winners[static_cast<size_t>(w)]);
    }
}

// Returns an empty list on a processor with neither form; the tests then skip instead of passing
// without having compared anything.
std::vector<Form> VectorForms() {
    std::vector<Form> forms;
    for (Form f : {Form::Avx2, Form::Avx512})
        if (rules::batch::FormAvailable(f)) forms.push_back(f);
    return forms;
}

// Every seat walks the same path over cells 0..56: starts, captures and destinations all crowd
// onto the same cells, and every seat's destination is a cell the others pass.
rules::Board CrowdedBoard(bool safeCells) {
    // Four paths are built even for games of two or three seats; the seat count is given
    // separately to PlayGames.
    std::vector<std::vector<int>> paths(4, std::vector<int>(rules::kPathLength));
    for (auto& path : paths)
        for (int i = 0; i < rules::kPathLength; ++i) path[static_cast<size_t>(i)] = i;
    return safeCells ? rules::MakeBoard(paths) : rules::MakeBoard(paths, std::vector<int>{});
}

TEST(BatchForms, TheScalarFormIsTheCoresLoopAndIsNotPlayedHere) {
    EXPECT_TRUE(rules::batch::FormAvailable(Form::Scalar));
    Recorder r;
    // The refusal must come back as false and without a single End call, which the empty map below
    // confirms.
    EXPECT_FALSE(rules::batch::PlayGames(Form::Scalar, *test::ShippedBoard(4), 4, 0, 4, r, false, 100));
    EXPECT_TRUE(r.ends.empty());
    EXPECT_TRUE(rules::batch::FormAvailable(rules::batch::BestForm()));
}

TEST(BatchForms, EveryFormPlaysTheCoresGamesOnTheShippedBoards) {
    if (VectorForms().empty()) GTEST_SKIP() << "this processor has no vector form";
    for (Form form : VectorForms())
        for (int seats = 2; seats <= 4; ++seats)
            for (std::uint64_t seed : {1u, 2u, 77u}) {
                // The checks sit in a shared helper, so without this trace a failure would not say
                // which form, seat count or seed it belongs to.
                SCOPED_TRACE(std::string(rules::batch::FormName(form)) + ", " + std::to_string(seats) + " seats, seed " +
                             std::to_string(seed));
                ExpectSameGames(form, *test::ShippedBoard(seats), seats, seed, 150);
            }
}

TEST(BatchForms, EveryFormPlaysTheCoresGamesOnCrowdedBoards) {
    if (VectorForms().empty()) GTEST_SKIP() << "this processor has no vector form";
    for (Form form : VectorForms())
        for (bool safe : {true, false})
            for (int seats = 2; seats <= 4; ++seats) {
                SCOPED_TRACE(std::string(rules::batch::FormName(form)) + ", " + std::to_string(seats) + " seats" +
                             (safe ? "" : ", no safe cells"));
                ExpectSameGames(form, CrowdedBoard(safe), seats, 5, 120);
            }
}

TEST(BatchForms, AGameOutOfRollsEndsUnfinishedAndTheLaneTakesTheNextGame) {
    if (VectorForms().empty()) GTEST_SKIP() << "this processor has no vector form";
    // 40 rolls end every game unfinished; fewer games than lanes and more than lanes both.
    for (Form form : VectorForms())
        for (long long games : {3, 37}) {
            // The cap cannot let a game finish: three seats must bring twelve pieces home, and
            // each needs one roll to leave and at least ten more for 56 steps, so 132 rolls at the
            // least.
            SCOPED_TRACE(std::string(rules::batch::FormName(form)) + ", " + std::to_string(games) + " games");
            ExpectSameGames(form, *test::ShippedBoard(4), 4, 9, games, 40);
        }
}

}  // namespace
}  // namespace ludo::testing
