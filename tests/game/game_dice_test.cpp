/*
 * Checks a die's roll, icon pulse and rest pose by starting a tween and advancing the scene's
 * clock to chosen moments. What the die did is read back from its sprites, colours, scale,
 * rotation and the clips played. A roll has two halves: the blank die shrinks while it turns one
 * way, then the drawn face appears and grows back turning the other way. Advance calls within a
 * test add up, so changing one delay shifts the later checks.
 */
#include "board_fixture.hpp"

namespace ludo {
namespace {

using testing::BoardScene;
using testing::Folded;

class GameDiceTest : public BoardScene {
protected:
    engine::SpriteRenderer& Face(GameDice& die) { return *die.diceObject->GetComponent<engine::SpriteRenderer>(); }
    engine::SpriteRenderer& Icon(GameDice& die) { return *die.zorvikIconObject->GetComponent<engine::SpriteRenderer>(); }
};

TEST_F(GameDiceTest, PropertiesBindTheSeatShowTheDieAndHalveTheRollTime) {
    auto& obj = MakeDice(scene, board, art, 3);
    // Switched off first, so that the active check below proves SetDiceProperties turned it on.
    obj.SetActive(false);
    // The roll's two halves share this time: 0.8 s gives the 0.4 s expected below.
    logic->SPEED_FOR_ROLLDICE = 0.8f;
    auto& die = *obj.GetComponent<GameDice>();
    die.SetDiceProperties(1, logic, audio);
    EXPECT_EQ(die.diceID, 1);
    EXPECT_TRUE(obj.ActiveSelf());
    EXPECT_FLOAT_EQ(die.TimeForUnrollNRoll(), 0.4f);
    EXPECT_EQ(obj.localPosition, (engine::Vec3{1.62f, 3.25f, 0}));
}

TEST_F(GameDiceTest, RollShowsTheFaceAtTheMidpointAndEndsUpright) {
    for (int face : {1, 4, 6}) {
        SCOPED_TRACE(face);
        GameDice& die = NewDice(1, 0);
        // Clips pile up in the device, so without this the second face would also count those of
        // the first.
        devices.audio.played.clear();
        die.diceObject->rotation = 30;  // a rest pose left over from before
        die.PlayRollDiceTween(face);
        EXPECT_EQ(PlayedClips(), std::vector<std::string>{"dice_unroll"});

        scene.Advance(0.25);
        EXPECT_EQ(Face(die).sprite, art.diceBlank);
        EXPECT_GT(die.diceObject->rotation, -360.0f);  // clockwise, one turn at most
        EXPECT_LT(die.diceObject->rotation, -180.0f);
        // A quarter second is the middle of the shrinking half: clearly smaller, but not yet at
        // its smallest.
        EXPECT_LT(die.diceObject->localScale.x, 0.5f);
        EXPECT_GT(die.diceObject->localScale.x, 0.1f);

        scene.Advance(0.2);
        EXPECT_EQ(Face(die).sprite, art.diceBlank);
        EXPECT_EQ(PlayedClips().size(), 1u);

        // Brings the total to 0.5 s plus one frame, the first moment at which the midpoint swap
        // must have happened.
        scene.Advance(0.5 - 0.45 + 1.0 / 60);
        // Faces are stored from zero: a roll of 1 is entry 0, a roll of 6 entry 5.
        EXPECT_EQ(Face(die).sprite, art.diceFaces[face - 1]);
        EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"dice_unroll", "dice_roll"}));
        EXPECT_LT(die.diceObject->localScale.x, 0.25f);  // only just growing back

        scene.Advance(0.25);
        EXPECT_GT(die.diceObject->rotation, 180.0f);  // back the other way
        EXPECT_LT(die.diceObject->rotation, 360.0f);

        // The total is now 1.0 s plus one frame, just past the end of the second half.
        scene.Advance(0.25);
        EXPECT_FALSE(scene.tweens().IsTweening(*die.diceObject));
        // The angle gets a tolerance, while the scale below must be exactly 1.
        EXPECT_NEAR(Folded(die.diceObject->rotation), 0.0f, 1e-3f);
        EXPECT_EQ(die.diceObject->localScale.x, 1.0f);
        EXPECT_EQ(die.diceObject->localScale.y, 1.0f);
        EXPECT_EQ(Face(die).sprite, art.diceFaces[face - 1]);  // until the die is next shown or hidden
        EXPECT_EQ(PlayedClips().size(), 2u);
        scene.Destroy(die.gameObject());
    }
}

TEST_F(GameDiceTest, HideAfterARollPutsTheBlankFaceBackAndShowsTheIconDimmed) {
    GameDice& die = NewDice(1, 0);
    // Stopping also hides the icon, so the active check after HideDice shows that hiding the die
    // brings the icon back.
    die.StopTapDiceTween();
    die.ShowDice();
    die.PlayRollDiceTween(5);
    scene.Advance(1.1);
    ASSERT_EQ(Face(die).sprite, art.diceFaces[4]);
    die.HideDice();
    EXPECT_EQ(Face(die).sprite, art.diceBlank);
    EXPECT_EQ(Face(die).color, die.hiddenColor);
    EXPECT_EQ(Icon(die).color, die.hiddenColor);
    EXPECT_TRUE(die.zorvikIconObject->ActiveSelf());
    // With equal colours the checks on dimmed and bright would pass without any change.
    EXPECT_NE(die.hiddenColor, die.normalColor);

    // Shown again: bright and blank, the icon's visibility untouched.
    die.zorvikIconObject->SetActive(false);
    // Rolled once more so that a face is up; the blank seen after ShowDice is then a real change.
    die.PlayRollDiceTween(2);
    scene.Advance(1.1);
    die.ShowDice();
    EXPECT_EQ(Face(die).sprite, art.diceBlank);
    EXPECT_EQ(Face(die).color, die.normalColor);
    EXPECT_EQ(Icon(die).color, die.normalColor);
    EXPECT_FALSE(die.zorvikIconObject->ActiveSelf());
}

TEST_F(GameDiceTest, IconPulsesFromItsRestSizeOncePerSecond) {
    GameDice& die = NewDice(2, 1);
    die.zorvikIconObject->SetActive(false);
    die.PlayTapDiceTween();
    EXPECT_TRUE(die.zorvikIconObject->ActiveSelf());
    scene.Advance(0.1);
    EXPECT_LT(die.zorvikIconObject->localScale.x, 0.55f);  // near the 0.5 target early on
    // Now 2.95 s in, 0.05 s before the third pulse ends, where the icon must have settled again.
    scene.Advance(2.85);
    EXPECT_NEAR(die.zorvikIconObject->localScale.x, kDiceIconRestScale, 0.005f);  // settles before each repeat
    EXPECT_TRUE(scene.tweens().IsTweening(*die.zorvikIconObject));
}

TEST_F(GameDiceTest, StoppingThePulseRestoresTheRestSizeOnlyIfItWasPulsing) {
    struct Case {
        bool pulsing;
        float scaleBefore;
        float scaleAfter;
    };
    // A pulsing icon that began at 0.6 must come back to 0.6, and an idle one set to 0.8 must keep
    // 0.8.
    for (const Case& c : {Case{true, 0.6f, 0.6f}, Case{false, 0.8f, 0.8f}}) {
        SCOPED_TRACE(c.pulsing);
        GameDice& die = NewDice(1, 0);
        die.zorvikIconObject->localScale = {c.scaleBefore, c.scaleBefore, 0};
        if (c.pulsing) {
            die.PlayTapDiceTween();
            scene.Advance(0.05);
            // Makes sure the pulse has really changed the size, so that the final value is the
            // work of the stop.
            ASSERT_NE(die.zorvikIconObject->localScale.x, c.scaleAfter);
        }
        die.StopTapDiceTween();
        EXPECT_FALSE(die.zorvikIconObject->ActiveSelf());
        EXPECT_FALSE(scene.tweens().IsTweening(*die.zorvikIconObject));
        EXPECT_EQ(die.zorvikIconObject->localScale.x, c.scaleAfter);
        EXPECT_EQ(die.zorvikIconObject->localScale.y, c.scaleAfter);
        scene.Destroy(die.gameObject());
    }
}

TEST_F(GameDiceTest, RestPoseIsUprightAtFullSize) {
    GameDice& die = NewDice(4, 0);
    // Put out of shape first, or the checks could pass on a die that was never touched.
    die.diceObject->localScale = {0.3f, 0.3f, 0};
    die.diceObject->rotation = 123;
    die.InitializeScaleAndRotation();
    EXPECT_EQ(die.diceObject->localScale.xy(), (engine::Vec2{1, 1}));
    EXPECT_EQ(die.diceObject->rotation, 0.0f);
}

}  // namespace
}  // namespace ludo
