// Keyboard play in the real game scene: keys do what a tap could do at that moment, and nothing else.
#include "game_scene_fixture.hpp"

namespace ludo::test {
namespace {

using Keyboard = GameSceneFixture;

TEST_F(Keyboard, SpaceAndEnterRollTheLitDieOnlyWhileItWaitsForItsPlayer) {
    Key("space");  // on the menu there is no die
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 0);

    Tap("PlayButton");
    Key("return");
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 1);  // the roll started, exactly as a tap starts it
    EXPECT_FALSE(DieTappable(1));
    scene.Advance(1.2);  // four pieces may leave home and wait for a choice
    Key("space");
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 1);
}

TEST_F(Keyboard, TheBotsDieIsNeverRolledByAKey) {
    Tap("ModeBot");
    Tap("PlayButton");
    ui.RollDiceWith(6);
    Key("space");
    scene.Advance(1.2);
    Key("1");  // Piece00 leaves home; the six gives another roll
    scene.Advance(1.0);
    ASSERT_TRUE(DieTappable(1));
    ui.RollDiceWith(2);
    Key("space");
    scene.Advance(2.4);  // the two steps, then the bot's turn: its die rolls by itself
    ASSERT_EQ(logic.TurnIndex(), 1);
    ASSERT_FALSE(DieTappable(3));
    const int rolls = dev.audio.CountOf("dice_unroll");
    Key("space");
    Key("return");
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), rolls);
}

TEST_F(Keyboard, NumberKeysChooseAmongTheHighlightedPiecesInPieceOrder) {
    Tap("PlayButton");
    ui.RollDiceWith(6);
    Key("space");
    scene.Advance(1.2);
    for (const char* name : {"Piece00", "Piece01", "Piece02", "Piece03"})
        ASSERT_TRUE(Piece(name).pieceCollider->enabled) << name;
    Key("5");  // there is no fifth choice
    Key("3");
    scene.Advance(1.0);
    EXPECT_EQ(Piece("Piece02").currentIndex, 0);
    for (const char* name : {"Piece00", "Piece01", "Piece03"}) EXPECT_EQ(Piece(name).currentIndex, -1) << name;
    Key("1");  // nothing is highlighted now
    scene.Advance(0.2);
    EXPECT_EQ(Piece("Piece00").currentIndex, -1);
}

TEST_F(Keyboard, EscapeAsksDuringAGameAndIsHomeOnTheGameOverScreen) {
    Key("escape");
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("LeaveQuestion"));
    Tap("PlayersFour");
    Tap("PlayButton");
    Key("escape");  // in a game, "Leave the game?" first
    EXPECT_TRUE(Shown("LeaveQuestion"));
    Tap("LeaveButton");
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("GameplayBoard"));
    EXPECT_EQ(ui.SelectedPlayerCount(), PlayerCount::Four);

    Tap("PlayButton");
    ui.ShowGameOverScreen({2, 0, 1});
    dev.audio.played.clear();
    Key("escape");
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("GameOverScreen"));
    EXPECT_EQ(dev.audio.CountOf("button"), 1);  // the same click as a tap on Home
}

TEST_F(Keyboard, KeysDoNothingWhereTheScreenWouldCatchTheTap) {
    Tap("PlayButton");
    // A panel over the die takes every tap there; the key must not reach past it either.
    Obj("GameOverScreen").SetActive(true);
    ASSERT_EQ(Tap("Dice1"), "ui:Panel");
    Key("space");
    EXPECT_TRUE(DieTappable(1));
    EXPECT_EQ(dev.audio.CountOf("dice_unroll"), 0);
}

}  // namespace
}  // namespace ludo::test
