// The screens in the real game scene: Play and Home through the board and the rules engine.
#include "game_scene_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/build.hpp"
#include "game/prefabs.hpp"

namespace ludo::test {
namespace {

using GameScene = GameSceneFixture;

// Play is tapped with no toggle clicked, so every value checked afterwards is a default that the
// menu itself handed to the board and the rules.
TEST_F(GameScene, PlayWithoutTouchingTheTogglesStartsATwoSeatLocalRedBrightGame) {
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("GameplayBoard"));
    EXPECT_FALSE(Shown("GameplayScreen"));
    EXPECT_FALSE(Shown("GameOverScreen"));

    EXPECT_EQ(Tap("PlayButton"), "ui:PlayButton");

    EXPECT_FALSE(Shown("MainSelectionScreen"));
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_TRUE(Shown("GameplayScreen"));
    EXPECT_EQ(logic.PlayerCountValue(), 2);
    EXPECT_EQ(logic.CurrentGameType(), GameType::Local);
    // The table is indexed by seat and holds colour numbers. With two seats, seat 1 gets colour 2
    // (Green), the colour opposite Red, rather than the next one round.
    EXPECT_EQ(setup.pieceColorSpritesIndex, (std::array<int, 4>{0, 2, 1, 3}));
    EXPECT_EQ(game.board.boardPicture->GetComponent<engine::SpriteRenderer>()->sprite.image, "art/board_bright.svg");
    // A piece's name is its seat followed by its number in that seat, both from 0. Piece13 is the
    // last piece of seat 1, and a Piece20 would mean that a third seat was built.
    EXPECT_NE(scene.Find("Piece13"), nullptr);
    EXPECT_EQ(scene.Find("Piece20"), nullptr);
    // Dice are numbered by corner from 1. In a two-seat game seat 1 sits in corner 3, so that die
    // exists but must stay dead until its turn.
    EXPECT_TRUE(DieTappable(1));
    EXPECT_FALSE(DieTappable(3));
    // The cancel of the menu animations came before the first die started its pulse.
    EXPECT_TRUE(scene.tweens().IsTweening(*Dice(1).zorvikIconObject));
}

TEST_F(GameScene, PlayResetsTheButtonCaughtMidSpinAndStopsTheMenuAnimations) {
    Tap("ThemeDark");
    scene.Advance(2.7);  // spinning, pulsing and fading
    engine::SceneObject& button = Obj("PlayButton");
    // Without this guard the zero rotation expected below would also pass if the button had never
    // turned.
    ASSERT_NE(button.rotation, 0.0f);
    Tap("PlayButton");
    EXPECT_EQ(button.localScale, (engine::Vec3{1, 1, 0}));
    EXPECT_EQ(button.rotation, 0.0f);
    EXPECT_EQ(ui.playButtonBackground->color, ui.darkColor[0]);
    // A tween that survived Play would have a full second here to move the button or repaint the
    // background, so the reset must still hold afterwards.
    scene.Advance(1.0);
    EXPECT_FALSE(scene.tweens().IsTweening(button));
    EXPECT_FALSE(scene.tweens().IsTweening(Obj("PlayButtonBackground")));
    EXPECT_EQ(ui.playButtonBackground->color, ui.darkColor[0]);
}

TEST_F(GameScene, TappedChoicesReachTheBoardAndTheThemeRecoloursTheScreen) {
    // Tap returns what caught it, "ui:" for a canvas control and "area:" for a touch area in the
    // world. Comparing the name proves that nothing else lay over the toggle.
    for (const char* name : {"ModeBot", "ColorBlue", "PlayersFour", "ThemeDark"}) EXPECT_EQ(Tap(name), std::string("ui:") + name);
    EXPECT_EQ(game.look->background->color, engine::Color::FromHex(0x263238FF));
    Tap("PlayButton");
    EXPECT_EQ(logic.CurrentGameType(), GameType::WithBot);
    EXPECT_EQ(logic.PlayerCountValue(), 4);
    // With four seats the colours run on from the user's own: seat s gets (1 + s) % 4 for Blue, so
    // seat 3 wraps round to 0, Red.
    EXPECT_EQ(setup.pieceColorSpritesIndex, (std::array<int, 4>{1, 2, 3, 0}));
    EXPECT_EQ(game.board.boardPicture->GetComponent<engine::SpriteRenderer>()->sprite.image, "art/board_dark.svg");
}

TEST_F(GameScene, HomeKeepsTheChoicesAndLeavesNothingOfTheGameRunning) {
    Tap("PlayersThree");
    Tap("ColorGreen");
    Tap("PlayButton");
    // The roll is forced to a six because a piece can leave home only on a six; any other number
    // would leave no walk to interrupt.
    ui.RollDiceWith(6);
    EXPECT_EQ(Tap("Dice1"), "area:Dice1");
    scene.Advance(1.2);  // rolled, four pieces highlighted
    Tap("Piece01");
    scene.Advance(0.15);  // walking out of home

    EXPECT_EQ(Tap("HomeButton"), "ui:HomeButton");
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("GameplayBoard"));
    EXPECT_FALSE(Shown("GameplayScreen"));
    // The rules forget the pieces at once, but their scene objects live on until the step below
    // ends, so the two are checked at different moments.
    EXPECT_EQ(logic.GlobalPieces().size(), 0u);
    scene.Advance(0.1);  // the destroyed pieces are freed at the end of a step
    EXPECT_EQ(scene.Find("Piece01"), nullptr);
    // The log and the count of sounds are taken only after Home, so that anything added during the
    // next five seconds must come from a leftover of the abandoned game.
    log.Clear();
    const auto playedBefore = dev.audio.played.size();
    scene.Advance(5.0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(dev.audio.played.size(), playedBefore);
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(DieTappable(c)) << c;
    // The Play button animates again: spin, pulse and a colour step.
    EXPECT_TRUE(scene.tweens().IsTweening(Obj("PlayButton")));
    // The count covers the whole scene, so a single tween left over from a die or a piece would
    // make it four.
    EXPECT_EQ(scene.tweens().Count(), 3);

    Tap("PlayButton");
    EXPECT_EQ(logic.PlayerCountValue(), 3);
    // Green is colour 2 and the seats count on from it: 2, 3, then 4 % 4 = 0. The kept colour and
    // the kept seat count both show here, and three seats of four pieces give the twelve below.
    EXPECT_EQ(setup.pieceColorSpritesIndex, (std::array<int, 4>{2, 3, 0, 1}));
    EXPECT_EQ(logic.TurnIndex(), 0);
    EXPECT_EQ(logic.GlobalPieces().size(), 12u);
}

TEST_F(GameScene, DamagedBoardDataKeepsThePlayerOnTheChoicesWithANoteAndOneLogLine) {
    EXPECT_FALSE(Shown("SetupProblemNote"));
    const std::string damaged[] = {"PositionsData/3", "PositionsData/MovableBoardPositions"};
    for (const std::string& name : damaged) {
        SCOPED_TRACE(name);
        // The JSON breaks off inside its array, so it cannot be parsed. Assigning the whole map
        // also drops the previous pass's damage, which leaves one bad file at a time.
        resources.replaced = {{name, "{\"movablePositionIndex\": [1, 2"}};
        log.Clear();
        EXPECT_EQ(Tap("PlayButton"), "ui:PlayButton");
        EXPECT_TRUE(Shown("MainSelectionScreen"));
        EXPECT_TRUE(Shown("SetupProblemNote"));
        EXPECT_FALSE(Shown("GameplayBoard"));
        EXPECT_FALSE(Shown("GameplayScreen"));
        // This has to be an ASSERT, since the next line reads the first entry and an empty log
        // would have none.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(name), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(logic.GlobalPieces().empty());
        // The menu is alive again: the Play button animates, and Play still answers.
        EXPECT_TRUE(scene.tweens().IsTweening(Obj("PlayButton")));
        scene.Advance(0.5);
    }
    // With the real data back, the same scene must start a game without being rebuilt: an earlier
    // failure may leave neither the note nor half a set of pieces behind. Two seats of four pieces
    // make eight.
    resources.replaced.clear();
    Tap("PlayButton");
    EXPECT_FALSE(Shown("SetupProblemNote"));
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_EQ(logic.GlobalPieces().size(), 8u);
}

TEST_F(GameScene, OnlyADebugBuildHasButtonsThatForceTheDice) {
    Tap("PlayButton");
    // Where the debug buttons sit: the top-left corner of the in-game screen.
    scene.Tap({3, 3});
    scene.Tap({3, 14});
    if (!engine::kDebugBuild) {
        EXPECT_EQ(scene.Find("TestRoll1"), nullptr);
        EXPECT_FALSE(logic.isTestingWithWantedDice);
    } else {
        // The taps above may already have hit a debug button in this build. Tapping TestRoll3 last
        // settles the wanted number at 3.
        EXPECT_EQ(Tap("TestRoll3"), "ui:TestRoll3");
        EXPECT_TRUE(logic.isTestingWithWantedDice);
        EXPECT_EQ(logic.currentWantedRolledDiceFaceCount, 3);
    }
}

TEST_F(GameScene, TheTestHookForcesExactlyOneRoll) {
    Tap("PlayersFour");
    Tap("PlayButton");
    ui.RollDiceWith(4);
    // The queued sixes differ from the forced 4, so the first roll shows that the hook wins over
    // the random source, and the second that it has worn off.
    dev.random.Push({6, 6, 6});
    Tap("Dice1");
    EXPECT_EQ(logic.CurrentDiceCount(), 4);
    scene.Advance(1.7);  // no piece can leave home on a 4; the next roll is lit
    // The turn index counts seats from 0 and the dice count corners from 1. Adding one is right
    // only with three or four seats; with two, seat 1 uses die 3.
    const int next = logic.TurnIndex() + 1;
    ASSERT_TRUE(DieTappable(next));
    Tap("Dice" + std::to_string(next));
    EXPECT_EQ(logic.CurrentDiceCount(), 6);  // a seat with all pieces at home rolls a six
}

TEST_F(GameScene, GameOverHomeReturnsToTheMenuAndTheTitleKeepsItsAngle) {
    Tap("PlayButton");
    ui.ShowGameOverScreen({0});
    EXPECT_TRUE(Shown("GameOverScreen"));
    EXPECT_FALSE(Shown("GameplayBoard"));
    scene.Advance(1.0);
    const float angle = Obj("GameOverTitle").rotation;
    // At 120 degrees per second the title should be near -120 by now. The loose bound only proves
    // that it was really turning when Home was tapped.
    ASSERT_LT(angle, -60.0f);
    EXPECT_EQ(Tap("GameOverHomeButton"), "ui:GameOverHomeButton");
    scene.Advance(1.0);
    EXPECT_FLOAT_EQ(Obj("GameOverTitle").rotation, angle);
    EXPECT_TRUE(Shown("MainSelectionScreen"));
    EXPECT_FALSE(Shown("GameOverScreen"));
}

TEST_F(GameScene, EveryGameOverScreenStartsItsTitleUprightAndTurnsItSteadily) {
    engine::SceneObject& title = Obj("GameOverTitle");
    // The second round is the real test: the first leaves the title turned part-way, and the next
    // screen must still begin at 0.
    for (int screen = 1; screen <= 2; ++screen) {
        SCOPED_TRACE(screen);
        Tap("PlayButton");
        ui.ShowGameOverScreen({0});
        EXPECT_FLOAT_EQ(title.rotation, 0.0f);
        // 120 degrees per second clockwise, through the repeats, with no jump at any of them.
        for (int frame = 1; frame <= 7 * 60; ++frame) {
            scene.Step(1.0 / 60);
            const float turned = std::fmod(-title.rotation, 360.0f);
            const float expected = std::fmod(2.0f * static_cast<float>(frame), 360.0f);
            const float off = std::fabs(turned - expected);
            // Angles are compared round the circle. A title at 359.5 degrees when 0 is expected
            // gives off = 359.5, but 360 - 359.5 = 0.5 is the true error and passes.
            ASSERT_LT(std::min(off, 360.0f - off), 1.0f) << "frame " << frame;
        }
        scene.Advance(0.5);  // then Home catches the title at 60 degrees
        Tap("GameOverHomeButton");
    }
}

TEST_F(GameScene, EveryGameStartsWithTheDiceIconsAtTheirRestSize) {
    Tap("PlayersFour");
    Tap("PlayButton");
    scene.Advance(0.05);  // seat 0's icon pulses
    ASSERT_NE(Dice(1).zorvikIconObject->localScale.x, kDiceIconRestScale);
    // Home catches the icon in mid-pulse, at a size other than its rest size. No time passes
    // before the sizes are checked, so starting the game must itself restore them.
    Tap("HomeButton");
    Tap("PlayButton");
    for (int corner = 1; corner <= 4; ++corner)
        EXPECT_EQ(Dice(corner).zorvikIconObject->localScale.xy(), (engine::Vec2{kDiceIconRestScale, kDiceIconRestScale}))
            << corner;
    float smallest = 1;
    // 59 frames stop just short of one second, so the smallest size and the final size both belong
    // to the first pulse.
    for (int frame = 0; frame < 59; ++frame) {
        scene.Step(1.0 / 60);
        smallest = std::min(smallest, Dice(1).zorvikIconObject->localScale.x);
    }
    // From the rest size to half size, and settled back at the rest size by the end of the second.
    EXPECT_NEAR(smallest, 0.5f, 0.01f);
    EXPECT_NEAR(Dice(1).zorvikIconObject->localScale.x, kDiceIconRestScale, 0.005f);
}

TEST_F(GameScene, BadgesSitOnTheirHomeSquaresAboveThePieces) {
    // Listed in corner order: bottom left, top left, top right, bottom right. The positions are
    // local to the board, which is each badge's parent, so they hold wherever the board is placed
    // or scaled.
    const engine::Vec2 homes[4] = {{-1.62f, -1.62f}, {-1.62f, 1.62f}, {1.62f, 1.62f}, {1.62f, -1.62f}};
    for (int e = 0; e < 4; ++e) {
        engine::SceneObject& badge = *ui.winElements[e];
        EXPECT_EQ(badge.Name(), "WinElement" + std::to_string(e + 1));
        EXPECT_NEAR(badge.localPosition.x, homes[e].x, 1e-4);
        EXPECT_NEAR(badge.localPosition.y, homes[e].y, 1e-4);
        EXPECT_EQ(badge.GetComponent<engine::SpriteRenderer>()->sortingLayer, "Badges");
        EXPECT_EQ(badge.Parent(), game.board.gameplayBoard);
    }
}

TEST_F(GameScene, ABadgeFitsItsWhiteHomeSquareAndKeepsAWhiteRimWhateverTheSeatsColour) {
    Tap("PlayButton");
    ui.EnableWinElementOf(0, 0);
    engine::SceneObject& badge = *ui.winElements[0];
    constexpr float kWhiteSquare = 330.0f / 1500.0f * kBoardSize;  // the board picture's own measure
    // The badge, its rim and its rank picture are measured separately, because a child may be
    // larger than its parent and spill over the square by itself.
    for (engine::SceneObject* part : {&badge, badge.FindChild("RankRim"), badge.FindChild("RankImage")}) {
        ASSERT_NE(part, nullptr);
        EXPECT_LT(part->GetComponent<engine::SpriteRenderer>()->sprite.size.x, kWhiteSquare) << part->Name();
    }
    EXPECT_EQ(badge.GetComponent<engine::SpriteRenderer>()->color, ui.brightColors[0]);
    // The rim is never tinted: it stands between the seat-coloured badge and the seat-coloured yard.
    const auto* rim = badge.FindChild("RankRim")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(rim->color, (engine::Color{1, 1, 1, 1}));
    // Being white is not enough: the rim needs the higher order to be drawn over the tinted badge
    // and not be hidden by it.
    EXPECT_GT(rim->orderInLayer, badge.GetComponent<engine::SpriteRenderer>()->orderInLayer);
}

// A picture the scene names but the game does not ship draws as the placeholder checkerboard.
TEST_F(GameScene, EveryPictureTheSceneNamesIsShipped) {
    Tap("PlayButton");
    scene.Step(1.0 / 60);  // the pieces and dice of a game too
    std::vector<std::string> named;
    std::vector<engine::UIImage*> images;
    std::vector<engine::SpriteRenderer*> sprites;
    scene.Root().GetComponentsInChildren(images);
    scene.Root().GetComponentsInChildren(sprites);
    for (auto* i : images)
        if (!i->texture && !i->sprite.Empty()) named.push_back(i->sprite.image);
    for (auto* s : sprites)
        if (!s->sprite.Empty()) named.push_back(s->sprite.image);
    // An empty list would let the loop below pass without checking a single file.
    ASSERT_FALSE(named.empty());
    for (const std::string& image : named)
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / image)) << image;
}

TEST_F(GameScene, ControlsPlayTheirCues) {
    // Starting from an empty record makes the counts below belong to these taps alone.
    dev.audio.played.clear();
    Tap("ModeBot");
    EXPECT_EQ(dev.audio.CountOf("toggle"), 1);
    Tap("RateButton");
    EXPECT_EQ(dev.audio.CountOf("button"), 1);
    ASSERT_EQ(dev.links.opened.size(), 1u);
}

TEST_F(GameScene, SoundButtonsShareOneStateThatIsStored) {
    EXPECT_EQ(Tap("SoundButton"), "ui:SoundButton");
    // The fallback passed here is the opposite of the expected value, so a setting that was never
    // stored fails the check. The later read does the same with 0 and 1 swapped.
    EXPECT_EQ(dev.prefs.GetInt("sound", 1), 0);
    EXPECT_EQ(dev.audio.GlobalVolume(), 0.0f);
    // The other screen's button is checked while it is still hidden: a tap on either one must
    // update both pictures, and the second half repeats this from the game's side.
    EXPECT_EQ(Obj("GameSoundButton").GetComponent<engine::UIImage>()->sprite.image, "art/sound_off.svg");
    Tap("PlayButton");
    Tap("GameSoundButton");
    EXPECT_EQ(dev.prefs.GetInt("sound", 0), 1);
    EXPECT_EQ(Obj("SoundButton").GetComponent<engine::UIImage>()->sprite.image, "art/sound_on.svg");
}

}  // namespace
}  // namespace ludo::test
