#include "rules/bot_level.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "rules/shipped_board.hpp"
#include "engine/engine.hpp"

namespace ludo {
namespace {

// The shipped board for a number of seats; every test here needs it whole.
rules::Board ShippedBoard(int seats) { return test::ShippedBoard(seats).value(); }

// Every level's choice at every decision of seeded games between mixed levels is a movable piece.
TEST(BotLevels, EveryChoiceIsAMovablePieceOverManyGames) {
    const BotLevel levels[] = {BotLevel::Easy, BotLevel::Normal, BotLevel::Hard};
    int decisions = 0;
    for (int seats = 2; seats <= 4; ++seats) {
        const rules::Board board = ShippedBoard(seats);
        for (int game = 0; game < 15; ++game) {
            std::mt19937 rng(static_cast<unsigned>(game * 31 + seats));
            auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            rules::State s = rules::NewGame(board, seats);
            int rolls = 0;
            auto choose = [&](const rules::State& st, int seat, int face, std::uint8_t movable) {
                for (BotLevel level : levels) {
                    const int k = rules::LevelChoice(level, st, seat, face, movable, 7);
                    EXPECT_TRUE(k >= 0 && k < 4 && ((movable >> k) & 1)) << BotLevelName(level) << " chose " << k;
                }
                ++decisions;
                return rules::LevelChoice(levels[(seat + game) % 3], st, seat, face, movable, 7);
            };
            while (!rules::IsGameOver(s) && rolls++ < 5000) rules::PlayRoll(s, draw, choose);
            EXPECT_TRUE(rules::IsGameOver(s));
        }
    }
    EXPECT_GT(decisions, 2000);
}

TEST(BotLevels, EasyIsReproducibleFromItsSeedAndPicksEveryMovablePiece) {
    rules::State s = rules::NewGame(ShippedBoard(4), 4);
    s.PlaceSeat(0, {5, 12, 20, 30});
    int picks[4] = {};
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        const int k = rules::EasyChoice(s, 0, 3, 0b1111, seed);
        EXPECT_EQ(k, rules::EasyChoice(s, 0, 3, 0b1111, seed));
        ++picks[k];
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(picks[k], 60) << k;  // about 100 each
    // One seed over changing states: also every piece.
    int changing[4] = {};
    for (int i = 0; i < 400; ++i) {
        s.Place(1, 0, i % 50);
        s.Place(2, 1, i / 50);
        ++changing[rules::EasyChoice(s, 0, 3, 0b1111, 1)];
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(changing[k], 60) << k;
    EXPECT_EQ(rules::EasyChoice(s, 0, 3, 0b0100, 5), 2);
    EXPECT_EQ(rules::EasyChoice(s, 0, 3, 0, 5), -1);
}

// Positions where the rules' bot makes a plain mistake that a look at the dice avoids.
TEST(BotLevels, HardCapturesALeaderAndStepsOutOfReach) {
    const rules::Board board = ShippedBoard(4);
    {
        // Seat 0: piece 0 could reach the safe cell at index 8; piece 1 at index 20 could capture
        // seat 1's piece standing 3 cells ahead. The rules' bot takes piece 0 first in order.
        rules::State s = rules::NewGame(board, 4);
        s.PlaceSeat(0, {5, 20, -1, -1});
        const int target = s.CellOfIndex(0, 23);
        for (int i = 0; i <= 50; ++i)
            if (s.CellOfIndex(1, i) == target) s.Place(1, 0, i);
        ASSERT_TRUE(rules::WouldCapture(s, 0, 1, 3));
        ASSERT_EQ(rules::BotChoice(s, 0, 3), 0);
        EXPECT_EQ(rules::HardChoice(s, 0, 3, rules::Movable(s, 0, 3)), 1);
    }
    {
        // Seat 0's piece 0 stands 2 cells ahead of seat 3's piece; piece 1 is far from anyone.
        // Moving piece 0 on by 5 takes it out of easy reach; the rules' bot moves the furthest.
        rules::State s = rules::NewGame(board, 4);
        s.PlaceSeat(0, {15, 30, -1, -1});
        const int behind = s.CellOfIndex(0, 13);
        for (int i = 0; i <= 50; ++i)
            if (s.CellOfIndex(3, i) == behind) s.Place(3, 0, i);
        ASSERT_GE(s.index[3][0], 0);
        ASSERT_EQ(rules::BotChoice(s, 0, 5), 1);
        EXPECT_GT(rules::HardValue([&] { auto m = s; m.face = 5; rules::ApplyMove(m, 0, 0); return m; }(), 0),
                  rules::HardValue([&] { auto m = s; m.face = 5; rules::ApplyMove(m, 0, 1); return m; }(), 0));
        EXPECT_EQ(rules::HardChoice(s, 0, 5, rules::Movable(s, 0, 5)), 0);
    }
}

}  // namespace
}  // namespace ludo
