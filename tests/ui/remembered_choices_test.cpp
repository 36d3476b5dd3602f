// The selection screen's choices survive a restart of the game: one set of preferences, two scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "ui/game_ui.hpp"
#include "ui/remembered_choices.hpp"

namespace ludo::test {
namespace {

// Runs the game scene twice on one set of devices, so that only what was written to the
// preferences in `dev` can pass from one start to the next. `dev` and `resources` are declared
// before `scene` because the scene works on them and has to be destroyed first.
class RememberedChoicesTest : public ::testing::Test {
protected:
    engine::HeadlessDevices dev;
    engine::FolderResources resources{LUDO_SOURCE_DIR};
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;

    // A start of the game on the preferences kept so far.
    void Start() {
        // `game` points into the scene, so it is emptied before that scene goes. The old scene is
        // gone before the new one is built on the same devices.
        game = {};
        scene.reset();
        dev.resources = &resources;
        scene = std::make_unique<engine::Scene>(dev.Get());
        game = app::BuildGameScene(*scene);
        scene->Step(1.0 / 60);
    }
    // Taps the centre of the named object's rectangle, through the scene like a player's tap. A
    // failed ASSERT here leaves only this helper; the test itself goes on.
    void Tap(const std::string& name) {
        engine::SceneObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        scene->Tap(engine::Scene::CanvasToReference(o->GetComponent<engine::UIRect>()->CentreCanvas()));
    }
    bool On(const std::string& toggle) { return scene->Find(toggle)->GetComponent<engine::UIToggle>()->IsOn(); }
};

TEST_F(RememberedChoicesTest, TheNextStartComesBackWithTheLastChoices) {
    Start();
    for (const char* name : {"ModeBot", "ColorGreen", "PlayersFour", "ThemeDark"}) Tap(name);
    // The four taps above may have played cues; dropping them lets the count below cover the
    // second start alone.
    dev.audio.played.clear();
    Start();
    const GameUI& ui = *game.ui;
    EXPECT_EQ(ui.SelectedGameType(), GameType::WithBot);
    EXPECT_EQ(ui.SelectedUserColor(), PlayerColor::Green);
    EXPECT_EQ(ui.SelectedPlayerCount(), PlayerCount::Four);
    EXPECT_EQ(ui.SelectedGameTheme(), GameTheme::Dark);
    for (const char* name : {"ModeBot", "ColorGreen", "PlayersFour", "ThemeDark"}) EXPECT_TRUE(On(name)) << name;
    for (const char* name : {"ModeLocal", "ColorRed", "PlayersTwo", "ThemeBright"}) EXPECT_FALSE(On(name)) << name;
    // Everything bound to the choices follows: the screen's colours, the logo, the bot levels.
    EXPECT_EQ(game.look->background->color, engine::Color::FromHex(0x263238FF));
    EXPECT_EQ(ui.logoText->text, GameUI::kDarkLogo);
    EXPECT_TRUE(scene->Find("BotLevelGroup")->ActiveInHierarchy());
    // Set by the game, not tapped: no toggle cue at start.
    EXPECT_EQ(dev.audio.played.size(), 0u);
    // No choice was tapped since the restart, so the bot game, its 4 seats and the green first
    // seat come from the preferences.
    Tap("PlayButton");
    EXPECT_EQ(game.board.gameLogic->CurrentGameType(), GameType::WithBot);
    EXPECT_EQ(game.board.gameLogic->PlayerCountValue(), 4);
    EXPECT_EQ(game.board.boardSetup->pieceColorSpritesIndex[0], static_cast<int>(PlayerColor::Green));
}

TEST_F(RememberedChoicesTest, AStoredNumberThatIsNoChoiceKeepsItsDefaultWithOneLine) {
    dev.prefs.SetInt(RememberedChoices::kGameTypeKey, 7);
    dev.prefs.SetInt(RememberedChoices::kPlayerCountKey, 3);
    dev.prefs.SetInt(RememberedChoices::kGameThemeKey, -1);
    // Opened before the start, because the lines are logged during it.
    engine::LogCapture log;
    Start();
    EXPECT_EQ(game.ui->SelectedGameType(), GameType::Local);
    // The stored 3 is a valid count and is kept, although the numbers stored for the type (7) and
    // the theme (-1) are refused: each preference is judged by itself.
    EXPECT_EQ(game.ui->SelectedPlayerCount(), PlayerCount::Three);
    EXPECT_EQ(game.ui->SelectedGameTheme(), GameTheme::Bright);
    EXPECT_TRUE(log.Contains("Preference \"gameType\" holds 7, not a choice; keeping the default"));
    EXPECT_TRUE(log.Contains("Preference \"gameTheme\" holds -1, not a choice; keeping the default"));
}

}  // namespace
}  // namespace ludo::test
