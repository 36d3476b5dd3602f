// Rolls: the six rules, the choice of piece, and passing the turn.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

using RollTest = RulesFixture;

TEST_F(RollTest, EverySeatsFirstRollIsASixAndLetsAPieceOut) {
    StartGame(PlayerCount::Four);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("seat " + std::to_string(s));
        ASSERT_TRUE(DieTappable(s));
        EXPECT_TRUE(scene->tweens().IsTweening(*DieOf(s).zorvikIconObject));  // a person's die pulses
        Draws({2});
        EXPECT_EQ(TapDie(s), "area:Dice" + std::to_string(s + 1));
        EXPECT_EQ(logic().CurrentDiceCount(), 6);
        EXPECT_EQ(TappableDice(), 0);
        Advance(1.05);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(PieceTappable(s, k));  // all four may leave
        EXPECT_EQ(TapPiece(s, 0), "area:Scale");
        Settle();
        EXPECT_EQ(Piece(s, 0).currentIndex, 0);
        EXPECT_EQ(logic().TurnIndex(), s);  // the six gives another roll
        ASSERT_TRUE(DieTappable(s));

        // Now only the piece that is out can move with a 3: it moves without a tap.
        Draws({3});
        TapDie(s);
        Settle();
        EXPECT_EQ(Piece(s, 0).currentIndex, 3);
        EXPECT_EQ(logic().TurnIndex(), (s + 1) % 4);
    }
    EXPECT_EQ(observer.drawn, (std::vector<int>{2, 3, 2, 3, 2, 3, 2, 3}));
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 3, 6, 3, 6, 3, 6, 3}));
}

TEST_F(RollTest, TheThirdSixInARowShowsOneToFiveAndThenTheTurnPasses) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {10, 56, 56, 56});
    Draws({6, 6, 6, 4});
    TapDie(0);
    Settle();
    TapDie(0);
    Settle();
    EXPECT_EQ(logic().ContinuesSixDiceList().size(), 2u);  // kept while the seat keeps the turn
    TapDie(0);
    EXPECT_EQ(logic().CurrentDiceCount(), 4);
    EXPECT_EQ(logic().ContinuesSixDiceList().size(), 3u);
    Settle();
    EXPECT_EQ(Piece(0, 0).currentIndex, 26);
    EXPECT_EQ(logic().TurnIndex(), 1);
    EXPECT_TRUE(logic().ContinuesSixDiceList().empty());
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 6, 4}));
}

TEST_F(RollTest, ACaptureBetweenSixesDoesNotResetTheCountOfSixes) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {10, 56, 56, 56});
    PlaceSeat(1, {45, 56, 56, 56});  // seat 1's index 45 is seat 0's index 19
    ASSERT_EQ(GlobalOf(1, 45), GlobalOf(0, 19));
    Draws({6, 3, 6, 6, 2});
    for (int roll = 0; roll < 4; ++roll) {
        ASSERT_EQ(logic().TurnIndex(), 0) << "roll " << roll;
        TapDie(0);
        Settle();
    }
    EXPECT_EQ(observer.faces, (std::vector<int>{6, 3, 6, 2}));
    EXPECT_EQ(observer.captures.size(), 1u);
    EXPECT_EQ(Piece(0, 0).currentIndex, 10 + 6 + 3 + 6 + 2);
    EXPECT_EQ(logic().TurnIndex(), 1);
}

struct PassCase {
    const char* name;
    std::vector<int> seatZero;  // path index of each piece
    int draw;
    int nextSeat;
};

class PassTest : public RulesFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTest, NoMovablePieceLogsAndChangesTurnHalfASecondLater) {
    const PassCase& c = GetParam();
    StartGame(PlayerCount::Two);
    PlaceSeat(0, c.seatZero);
    Draws({c.draw});
    TapDie(0);
    Advance(1.0);
    EXPECT_EQ(log.Count("PASS THE TURN"), 1);
    Advance(0.45);
    EXPECT_EQ(TappableDice(), 0);
    Advance(0.1);
    EXPECT_EQ(logic().TurnIndex(), c.nextSeat);
    EXPECT_TRUE(DieTappable(c.nextSeat));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Piece(0, k).currentIndex, c.seatZero[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, PassTest,
    ::testing::Values(PassCase{"FourWithPiecesAtHomeOrNearTheEnd", {-1, 53, -1, -1}, 4, 1},
                      PassCase{"FiveThatWouldOvershoot", {-1, -1, 54, 55}, 5, 1},
                      PassCase{"SixWithNothingAbleToMoveKeepsTheTurn", {51, 52, 53, 56}, 6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RollTest, ShrunkPiecesGrowBackWhenHighlightedAndTheCellIsRearrangedWhenOneMoves) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {5, 2, 56, 56});
    PlaceSeat(1, {20, 56, 56, 56});
    // Piece 1 joins piece 0 on a plain cell: both shrink.
    Draws({3, 1});
    TapDie(0);
    Advance(1.05);
    ASSERT_TRUE(PieceTappable(0, 1));
    Piece(0, 1).pieceCollider->onTap();
    Settle();
    ASSERT_EQ(Piece(0, 1).currentIndex, 5);
    ASSERT_TRUE(Piece(0, 0).isScaleDown && Piece(0, 1).isScaleDown);
    TapDie(1);
    Settle();
    ASSERT_EQ(logic().TurnIndex(), 0);

    // Both may move with a 2: both come back to full size for the tap.
    Draws({2});
    TapDie(0);
    Advance(1.0 + 0.35);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(PieceTappable(0, k));
        EXPECT_FALSE(Piece(0, k).isScaleDown);
        EXPECT_EQ(Layer(0, k), "Highlighted");
        EXPECT_EQ(ScalePart(0, k).localScale.xy(), (engine::Vec2{1, 1}));
        EXPECT_EQ(ScalePart(0, k).localPosition.xy(), (engine::Vec2{0, 0}));
    }

    // The mover is restored first and starts walking 0.3 seconds later; the piece left behind
    // ends alone at full size in the centre of its cell.
    Piece(0, 0).pieceCollider->onTap();
    EXPECT_EQ(TappableDice() + PieceTappable(0, 0) + PieceTappable(0, 1), 0);
    Advance(0.25);
    EXPECT_EQ(Piece(0, 0).currentIndex, 5);
    EXPECT_EQ(Layer(0, 0), "Moving");
    Advance(0.1);
    EXPECT_EQ(Piece(0, 0).currentIndex, 6);
    Settle();
    EXPECT_EQ(Piece(0, 0).currentIndex, 7);
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(Piece(0, k).isScaleDown);
        EXPECT_EQ(Layer(0, k), "PlayerNormal");
        EXPECT_EQ(ScalePart(0, k).localScale.xy(), (engine::Vec2{1, 1}));
        EXPECT_EQ(ScalePart(0, k).localPosition.xy(), (engine::Vec2{0, 0}));
    }
}

TEST_F(RollTest, TheTestHookForcesOneFaceWithoutItsExtraRoll) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {10, -1, -1, -1});
    logic().currentWantedRolledDiceFaceCount = 6;
    logic().isTestingWithWantedDice = true;
    Draws({2, 4});
    TapDie(0);
    EXPECT_EQ(logic().CurrentDiceCount(), 6);
    EXPECT_FALSE(logic().isTestingWithWantedDice);
    Advance(1.05);
    ASSERT_TRUE(PieceTappable(0, 1));  // a piece may leave home on the forced six
    TapPiece(0, 1);
    Settle();
    EXPECT_EQ(Piece(0, 1).currentIndex, 0);
    EXPECT_EQ(logic().TurnIndex(), 1);  // drawn 2: no extra roll
    TapDie(1);
    EXPECT_EQ(logic().CurrentDiceCount(), 6);  // seat 1 has all at home: its own forced six
    EXPECT_EQ(observer.drawn.back(), 4);
}

}  // namespace
}  // namespace ludo::testing
