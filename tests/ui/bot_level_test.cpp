/*
 * Checks the bot level choice from both ends: taps on the selection screen must reach the
 * preferences, and a number already stored must come back as the level at start. The first test
 * uses the shared fixture's scene; the second builds a fresh scene for each stored number, because
 * the preference has to be in place beforehand.
 */
#include <gtest/gtest.h>

#include "app/game_scene.hpp"
#include "engine/engine.hpp"
#include "game_scene_fixture.hpp"
#include "ui/bot_level_choice.hpp"

namespace ludo {
namespace {

class BotLevelScreen : public test::GameSceneFixture {};

TEST_F(BotLevelScreen, ShownOnlyForWithBotNormalByDefaultAndTheChoiceIsRemembered) {
    BotLevelChoice& choice = *game.extras.botLevels;
    EXPECT_FALSE(Shown("BotLevelGroup"));
    EXPECT_EQ(choice.Level(), BotLevel::Normal);
    // The default is not written: the key stays absent until a level is tapped.
    EXPECT_FALSE(dev.prefs.HasKey(kBotLevelPref));
    Tap("ModeBot");
    ASSERT_TRUE(Shown("BotLevelGroup"));
    EXPECT_TRUE(Shown("BotLevelNormalOn"));
    Tap("BotLevelHard");
    EXPECT_EQ(choice.Level(), BotLevel::Hard);
    // The fallback of -1 keeps a missing key from passing as Hard, which is stored as 2.
    EXPECT_EQ(dev.prefs.GetInt(kBotLevelPref, -1), 2);
    EXPECT_TRUE(Shown("BotLevelHardOn"));
    EXPECT_FALSE(Shown("BotLevelNormalOn"));
    Tap("ModeLocal");
    EXPECT_FALSE(Shown("BotLevelGroup"));
    EXPECT_EQ(choice.Level(), BotLevel::Hard);  // hiding changes no choice
}

// A new start of the game reads the stored level; a value that is no level plays Normal.
TEST(BotLevelPreference, RestoredAtStartAndABadValueFallsBackToNormal) {
    struct Case {
        int stored;
        BotLevel level;
        bool logged;
    };
    // 7 and -1 miss the levels on either side; both must give Normal and a log entry naming the
    // preference.
    for (const Case c : {Case{0, BotLevel::Easy, false}, Case{2, BotLevel::Hard, false}, Case{7, BotLevel::Normal, true},
                         Case{-1, BotLevel::Normal, true}}) {
        engine::LogCapture log;
        engine::HeadlessDevices dev;
        dev.prefs.values[kBotLevelPref] = c.stored;
        engine::Scene scene(dev.Get());
        app::GameSceneObjects game = app::BuildGameScene(scene);
        scene.Begin();
        EXPECT_EQ(game.extras.botLevels->Level(), c.level) << c.stored;
        EXPECT_EQ(log.Contains("Preference \"botLevel\""), c.logged) << c.stored;
        const auto& toggles = game.extras.botLevels->toggles;
        // The level's number is the index here, so the toggles must stand in the enum's order.
        EXPECT_TRUE(toggles[static_cast<size_t>(c.level)]->IsOn());
    }
}

}  // namespace
}  // namespace ludo
