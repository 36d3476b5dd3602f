// Walks: leaving home, the exact roll to the destination, passing over other pieces.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

using MoveTest = RulesFixture;

TEST_F(MoveTest, APieceLeavesHomeOntoItsStartCellWithOneStep) {
    StartGame(PlayerCount::Two);
    Draws({5});
    TapDie(0);
    Advance(1.05);
    TapPiece(0, 2);
    EXPECT_EQ(Piece(0, 2).currentIndex, 0);  // the indices change when the glide starts
    EXPECT_EQ(Piece(0, 2).currentGlobalIndex, GlobalOf(0, 0));
    EXPECT_EQ(Played("piece_move"), 1);
    Advance(0.35);
    EXPECT_EQ(PieceObject(0, 2).localPosition.xy(), CellPoint(GlobalOf(0, 0)));
    EXPECT_EQ(Layer(0, 2), "PlayerNormal");
    Settle();
    EXPECT_EQ(Played("piece_move"), 1);
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_TRUE(DieTappable(0));
}

TEST_F(MoveTest, AnExactRollReachesTheDestinationAndEarnsAnotherRoll) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {50, 20, 56, 56});
    Draws({6});
    TapDie(0);
    Advance(1.05);
    TapPiece(0, 0);
    Advance(6 * 0.3 - 0.1);
    EXPECT_EQ(Piece(0, 0).currentIndex, 56);
    EXPECT_EQ(Played("piece_at_final_home"), 0);  // only once the last step is over
    Advance(0.2);
    EXPECT_EQ(Played("piece_move"), 6);
    EXPECT_EQ(Played("piece_at_final_home"), 1);
    Settle();
    EXPECT_EQ(Piece(0, 0).currentGlobalIndex, GlobalOf(0, 56));
    EXPECT_EQ(PieceObject(0, 0).localPosition.xy(), CellPoint(GlobalOf(0, 56)));
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_TRUE(logic().WinnerIndexList().empty());  // piece 1 is still on the way
}

TEST_F(MoveTest, EveryCellOfTheWalkIsVisitedAndOnlyTheLastOneCounts) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {3, 56, 56, 56});
    PlaceSeat(1, {31, 56, 56, 56});  // on seat 0's index 5, passed over by a 4
    ASSERT_EQ(GlobalOf(1, 31), GlobalOf(0, 5));
    Draws({4});
    TapDie(0);
    Advance(1.0);
    for (int step = 4; step <= 7; ++step) {
        Advance(1.0 / 60.0);
        EXPECT_EQ(Piece(0, 0).currentIndex, step);
        EXPECT_EQ(Piece(0, 0).currentGlobalIndex, GlobalOf(0, step));
        EXPECT_EQ(Layer(0, 0), "Moving");
        Advance(0.3);
    }
    Settle();
    EXPECT_EQ(Piece(1, 0).currentIndex, 31);
    EXPECT_TRUE(observer.captures.empty());
    EXPECT_EQ(logic().TurnIndex(), 1);
}

}  // namespace
}  // namespace ludo::testing
