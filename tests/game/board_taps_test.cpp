// Taps on pieces and dice, delivered through the scene, in a two-seat game of the real rules engine.
#include "board_fixture.hpp"
#include "engine/devices.hpp"

namespace ludo {
namespace {

class BoardTaps : public testing::BoardScene {
protected:
    void SetUp() override {
        engine::FolderResources res(LUDO_SOURCE_DIR);
        auto movable = LoadMovablePositions(res, kMovableBoardPositions);
        ASSERT_TRUE(movable);
        std::vector<PlayerPath> paths;
        std::vector<std::vector<engine::SceneObject*>> pieces;
        std::vector<engine::SceneObject*> dice;
        const int corners[2] = {1, 3};
        for (int seat = 0; seat < 2; ++seat) {
            auto home = LoadHomePositions(res, HomeResourceName(corners[seat]));
            auto path = LoadPlayerPath(res, PathResourceName(corners[seat]));
            ASSERT_TRUE(home && path);
            paths.push_back(*path);
            pieces.emplace_back();
            for (int k = 0; k < 4; ++k) {
                GamePiece& p = NewPiece(seat, k, home->homePositions[k].Position());
                pieces.back().push_back(&p.gameObject());
                seatPieces[seat][k] = &p;
            }
            seatDice[seat] = &NewDice(corners[seat], seat);
            dice.push_back(&seatDice[seat]->gameObject());
        }
        start = movable->movablePositions[paths[0].movablePositionIndex[0]].Position();
        logic->SetupGameData(pieces, PlayerColor::Red, GameType::Local, PlayerCount::Two, *movable, paths, dice,
                             GameTheme::Bright);
    }
    GamePiece* seatPieces[2][4]{};
    GameDice* seatDice[2]{};
    engine::Vec2 start;
};

TEST_F(BoardTaps, FreshPiecesIgnoreTapsUntilHighlightedAndATapMovesThePiece) {
    GamePiece& piece = *seatPieces[0][2];
    EXPECT_EQ(TapAt(*piece.pieceCollider), "");
    EXPECT_EQ(piece.currentIndex, -1);

    // The lit die of seat 0 takes the tap: its pulse stops and the roll starts.
    GameDice& die = *seatDice[0];
    ASSERT_TRUE(die.zorvikIconObject->ActiveSelf());
    EXPECT_EQ(TapAt(*die.diceCollider), "area:Dice1");
    EXPECT_FALSE(die.zorvikIconObject->ActiveSelf());
    EXPECT_EQ(logic->CurrentDiceCount(), 6);  // all pieces at home
    EXPECT_EQ(devices.audio.CountOf("dice_unroll"), 1);
    EXPECT_EQ(TapAt(*die.diceCollider), "");  // no second roll while this one runs

    // Four movable pieces: highlighted and tappable, spinning once each.
    scene.Advance(1.1);
    ASSERT_TRUE(piece.pieceCollider->enabled);
    EXPECT_TRUE(scene.tweens().IsTweening(*piece.piecePlusSign));
    EXPECT_EQ(TapAt(*piece.pieceCollider), "area:Scale");
    EXPECT_EQ(piece.currentIndex, 0);
    EXPECT_FALSE(seatPieces[0][0]->pieceCollider->enabled);
    scene.Advance(0.4);
    EXPECT_EQ(piece.gameObject().localPosition.xy(), start);
    EXPECT_EQ(seatPieces[0][0]->currentIndex, -1);
}

TEST_F(BoardTaps, PiecesOfTheOtherSeatAndUnlitDiceTakeNoTap) {
    EXPECT_EQ(TapAt(*seatDice[1]->diceCollider), "");
    EXPECT_EQ(devices.audio.CountOf("dice_unroll"), 0);
    for (auto* p : seatPieces[1]) EXPECT_EQ(TapAt(*p->pieceCollider), "");
}

}  // namespace
}  // namespace ludo
