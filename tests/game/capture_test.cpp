// Captures: on plain cells only, every piece of another seat there, each walking back home.
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

using CaptureTest = RulesFixture;

struct NoCaptureCase {
    const char* name;
    std::vector<int> seatZero, seatOne;  // path indices
    int draw;
    int mover;
    std::vector<int> sharing;  // seat-major piece numbers (seat * 4 + piece) on the landing cell, in piece order
    int nextSeat;
};

class NoCaptureTest : public RulesFixture, public ::testing::WithParamInterface<NoCaptureCase> {};

TEST_P(NoCaptureTest, PiecesShareTheCellAndTheTurnGoesOn) {
    const NoCaptureCase& c = GetParam();
    StartGame(PlayerCount::Two);
    PlaceSeat(0, c.seatZero);
    PlaceSeat(1, c.seatOne);
    Draws({c.draw});
    TapDie(0);
    Advance(1.05);
    if (PieceTappable(0, c.mover)) Piece(0, c.mover).pieceCollider->onTap();
    Settle();
    EXPECT_TRUE(observer.captures.empty());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Piece(1, k).currentIndex, c.seatOne[k]);
    const char* layers[2] = {"Player1", "Player3"};
    ASSERT_EQ(c.sharing.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const int s = c.sharing[i] / 4, k = c.sharing[i] % 4;
        EXPECT_TRUE(Piece(s, k).isScaleDown);
        EXPECT_EQ(Layer(s, k), layers[i]);
    }
    EXPECT_EQ(logic().TurnIndex(), c.nextSeat);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, NoCaptureTest,
    ::testing::Values(
        // Seat 1's index 34 is seat 0's index 8, a safe star cell.
        NoCaptureCase{"SafeCell", {5, 56, 56, 56}, {34, 56, 56, 56}, 3, 0, {0, 4}, 1},
        // Seat 1's index 26 is seat 0's start cell, where a six brings piece 0 out.
        NoCaptureCase{"LeavingHome", {-1, 56, 56, 56}, {26, 56, 56, 56}, 6, 0, {0, 4}, 0},
        NoCaptureCase{"OwnPiecesOnly", {7, 3, 56, 56}, {20, 56, 56, 56}, 4, 1, {0, 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, TwoPiecesOfOneSeatAreBothSentHomeAndTheTurnFinishesOnce) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {3, 56, 56, 56});
    PlaceSeat(1, {20, 33, 33, 56});  // seat 1's index 33 is seat 0's index 7
    ASSERT_EQ(GlobalOf(1, 33), GlobalOf(0, 7));
    // The two pieces share their cell, shrunk, as the arrangement would leave them.
    Place(1, 1, 33, true);
    Place(1, 2, 33, true);
    Draws({4});
    TapDie(0);
    Advance(1.0 + 4 * 0.3 + 0.1);
    ASSERT_EQ(observer.captures, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
    EXPECT_EQ(Played("piece_captured"), 2);
    Advance(0.35);  // the restore of the shrunk pieces is over, the walks back are not
    for (int k : {1, 2}) {
        EXPECT_FALSE(Piece(1, k).isScaleDown);
        EXPECT_EQ(Layer(1, k), "Moving");
        EXPECT_EQ(ScalePart(1, k).localScale.xy(), (engine::Vec2{1, 1}));
        EXPECT_LT(Piece(1, k).currentIndex, 33);
        EXPECT_EQ(Piece(1, k).currentGlobalIndex, GlobalOf(1, Piece(1, k).currentIndex));  // indices follow
    }
    EXPECT_EQ(Piece(1, 1).currentIndex, Piece(1, 2).currentIndex);  // side by side
    EXPECT_EQ(Piece(0, 0).currentIndex, 7);
    EXPECT_EQ(Layer(0, 0), "PlayerNormal");  // alone on its cell now
    Settle();
    for (int k : {1, 2}) {
        EXPECT_EQ(Piece(1, k).currentIndex, -1);
        EXPECT_EQ(Piece(1, k).currentGlobalIndex, -1);
        EXPECT_EQ(PieceObject(1, k).localPosition.xy(), Piece(1, k).HomePosition());
    }
    EXPECT_EQ(observer.nextTurns, std::vector<int>{0});  // one turn change: the capturer again
    EXPECT_EQ(logic().TurnIndex(), 0);
}

TEST_F(CaptureTest, APieceCaughtOneStepFromItsStartIsHomeAfterTwoShortSteps) {
    StartGame(PlayerCount::Two);
    PlaceSeat(0, {24, 56, 56, 56});
    PlaceSeat(1, {1, 56, 56, 56});  // seat 1's index 1 is seat 0's index 27
    ASSERT_EQ(GlobalOf(1, 1), GlobalOf(0, 27));
    Draws({3});
    TapDie(0);
    // The roll's second and three 0.3 s steps: 60 + 3 * 18 frames, the capture in the last of them.
    Advance((60 + 3 * 18 - 1) / 60.0);
    ASSERT_EQ(observer.captures.size(), 0u);
    scene->Step(1.0 / 60);
    ASSERT_EQ(observer.captures.size(), 1u);
    EXPECT_EQ(Piece(1, 0).currentIndex, 0);  // the first step back lands on its start cell
    Advance(0.05);
    EXPECT_EQ(Piece(1, 0).currentIndex, -1);
    EXPECT_TRUE(observer.nextTurns.empty());
    Advance(0.05);
    Advance(0.5);
    EXPECT_EQ(observer.nextTurns, std::vector<int>{0});
}

}  // namespace
}  // namespace ludo::testing
