// GameUI on a small headless scene: menu choices, Play button animations, badges, game-over screen.
#include "screens_fixture.hpp"
#include "engine/version.hpp"

namespace ludo::test {
namespace {

using Screens = ScreensFixture;

TEST_F(Screens, StartShowsOnlyTheMenuWithDefaultChoicesAndLeavesTheLogo) {
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(board->ActiveSelf());
    EXPECT_FALSE(controls->ActiveSelf());
    EXPECT_FALSE(gameOver->ActiveSelf());
    EXPECT_EQ(ui->SelectedGameType(), GameType::Local);
    EXPECT_EQ(ui->SelectedUserColor(), PlayerColor::Red);
    EXPECT_EQ(ui->SelectedPlayerCount(), PlayerCount::Two);
    EXPECT_EQ(ui->SelectedGameTheme(), GameTheme::Bright);
    EXPECT_EQ(&ui->CurrentColors(), &ui->brightColors);
    EXPECT_EQ(ui->logoText->text, "LUDO");
    EXPECT_EQ(ui->colorSelectionImages[0]->sprite.image, "art/scene_red.svg");
}

TEST_F(Screens, OnlyTheToggleTurningOnSetsTheChoice) {
    modeToggles[1]->Click();
    colorToggles[2]->Click();
    countToggles[2]->Click();
    EXPECT_EQ(ui->SelectedGameType(), GameType::WithBot);
    EXPECT_EQ(ui->SelectedUserColor(), PlayerColor::Green);
    EXPECT_EQ(ui->SelectedPlayerCount(), PlayerCount::Four);

    // Handlers called with toggles that are off (as for the one a group turns off) change nothing.
    ASSERT_FALSE(modeToggles[0]->IsOn());
    ui->OnValueChangedGameModeToggle(*modeToggles[0]);
    ui->OnValueChangedPlayerColorToggle(*colorToggles[0]);
    ui->OnValueChangedPlayerCountToggle(*countToggles[0]);
    ui->OnValueChangedGameThemeToggle(*themeToggles[1]);
    EXPECT_EQ(ui->SelectedGameType(), GameType::WithBot);
    EXPECT_EQ(ui->SelectedUserColor(), PlayerColor::Green);
    EXPECT_EQ(ui->SelectedPlayerCount(), PlayerCount::Four);
    EXPECT_EQ(ui->SelectedGameTheme(), GameTheme::Bright);
    EXPECT_EQ(ui->logoText->text, "LUDO");
}

TEST_F(Screens, ThemeSwitchesLogoPicturesAndColoursAndBack) {
    themeToggles[1]->Click();
    EXPECT_EQ(ui->SelectedGameTheme(), GameTheme::Dark);
    EXPECT_EQ(ui->logoText->text,
              "<color=#EA4335FF>L</color><color=#4285F4FF>U</color><color=#34A853FF>D</color><color=#FBBC05FF>O</color>");
    EXPECT_EQ(&ui->CurrentColors(), &ui->darkColor);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(ui->colorSelectionImages[j]->sprite, ui->darkColorSprite[j]) << j;

    themeToggles[0]->Click();
    EXPECT_EQ(ui->logoText->text,
              "<color=#FF5A5AFF>L</color><color=#00C0FFFF>U</color><color=#55E756FF>D</color><color=#FFD85AFF>O</color>");
    EXPECT_EQ(&ui->CurrentColors(), &ui->brightColors);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(ui->colorSelectionImages[j]->sprite, ui->brightColorSprite[j]) << j;
    // The mark-up paints each letter in its seat colour.
    auto runs = ui->logoText->Runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(Near(runs[2].color, kBright[2]));
}

TEST_F(Screens, ColourCyclePausesFadesAndReadsTheThemeAtEachStep) {
    // Each step: 1 second pause, then 1 second fade; order 1, 2, 3, 0.
    scene.Advance(1.0);
    EXPECT_TRUE(Near(background->color, kBright[0]));
    scene.Advance(1.02);
    EXPECT_TRUE(Near(background->color, kBright[1]));
    scene.Advance(0.5);  // t = 2.5: step 2 has started its pause with bright colour 2
    themeToggles[1]->Click();
    scene.Advance(1.5);  // t = 4.0
    EXPECT_TRUE(Near(background->color, kBright[2]));
    scene.Advance(2.0);  // t = 6.0: step 3 started after the switch
    EXPECT_TRUE(Near(background->color, kDark[3]));
    scene.Advance(2.0);  // t = 8.0: back to colour 0, and round again
    EXPECT_TRUE(Near(background->color, kDark[0]));
    scene.Advance(2.0);
    EXPECT_TRUE(Near(background->color, kDark[1]));
}

TEST_F(Screens, PlayButtonSpinsOneTurnClockwiseAndPulsesBackToFullSize) {
    scene.Advance(1.0);
    // Out-quart at half time covers 15/16 of the turn of -360 degrees.
    EXPECT_NEAR(button->rotation, -337.5f, 3.0f);
    scene.Advance(0.5);
    EXPECT_LT(button->rotation, -350.0f);
    scene.Advance(0.75);  // t = 2.25: the second turn starts again from 0
    EXPECT_GT(button->rotation, -300.0f);
    EXPECT_LT(button->rotation, 0.0f);

    // The punch swings towards half size early in each repeat, then wobbles back past full size.
    float smallest = 1, largest = 0;
    for (int i = 0; i < 60; ++i) {
        scene.Advance(1.0 / 60);
        smallest = std::min(smallest, button->localScale.x);
        largest = std::max(largest, button->localScale.x);
    }
    EXPECT_LT(smallest, 0.75f);
    EXPECT_GT(largest, 1.0f);
}

struct BadgeCase {
    PlayerCount count;
    std::array<int, 4> seatColors;  // the board setup's seat-to-colour table
    GameTheme theme;
    int winIndex, winRank;
    int badge;
    PlayerColor tint;
};

class Badges : public ScreensFixture, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(Badges, ShowTheSeatsCornerBadgeInItsThemeColourWithTheRank) {
    const BadgeCase& c = GetParam();
    countToggles[static_cast<int>(c.count) - 2]->Click();
    if (c.theme == GameTheme::Dark) themeToggles[1]->Click();
    setup->pieceColorSpritesIndex = c.seatColors;

    ui->EnableWinElementOf(c.winIndex, c.winRank);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(ui->winElements[e]->ActiveSelf(), e == c.badge) << "badge " << e;
    const auto& colours = c.theme == GameTheme::Dark ? kDark : kBright;
    EXPECT_TRUE(Near(Badge(c.badge).winRankBackground->color, colours[static_cast<int>(c.tint)]));
    EXPECT_EQ(Badge(c.badge).winRankImage->sprite, ui->winRankSprites[c.winRank]);

    ui->DisableAllWinElements();
    for (int e = 0; e < 4; ++e) EXPECT_FALSE(ui->winElements[e]->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Corners, Badges,
    ::testing::Values(
        // Two seats: seat 1 sits in corner 3.
        BadgeCase{PlayerCount::Two, {0, 2, 1, 3}, GameTheme::Bright, 1, 0, 2, PlayerColor::Green},
        BadgeCase{PlayerCount::Two, {0, 2, 1, 3}, GameTheme::Bright, 0, 0, 0, PlayerColor::Red},
        BadgeCase{PlayerCount::Two, {1, 3, 2, 0}, GameTheme::Dark, 1, 0, 2, PlayerColor::Yellow},
        // Three and four seats: seat s sits in corner s + 1.
        BadgeCase{PlayerCount::Three, {2, 3, 0, 1}, GameTheme::Dark, 1, 1, 1, PlayerColor::Yellow},
        BadgeCase{PlayerCount::Four, {0, 1, 2, 3}, GameTheme::Bright, 3, 2, 3, PlayerColor::Yellow},
        BadgeCase{PlayerCount::Four, {3, 0, 1, 2}, GameTheme::Dark, 2, 1, 2, PlayerColor::Blue}));

TEST_F(Screens, GameOverRowsTextAndTintsFollowTheFinishingOrder) {
    countToggles[1]->Click();
    colorToggles[1]->Click();
    setup->pieceColorSpritesIndex = {1, 2, 3, 0};  // three seats, user Blue
    board->SetActive(true);
    controls->SetActive(true);
    ui->winnerListArray[2]->SetActive(true);  // left over from an earlier game

    ui->ShowGameOverScreen({2, 0});

    EXPECT_EQ(ui->winnerListText->text, "20");
    EXPECT_TRUE(ui->winnerListArray[0]->ActiveSelf());
    EXPECT_TRUE(ui->winnerListArray[1]->ActiveSelf());
    EXPECT_FALSE(ui->winnerListArray[2]->ActiveSelf());
    EXPECT_TRUE(Near(RowImage(0).color, kBright[3]));  // seat 2 plays Yellow
    EXPECT_TRUE(Near(MedalImage(0).color, kBright[3]));
    EXPECT_TRUE(Near(RowImage(1).color, kBright[1]));  // seat 0 plays Blue
    EXPECT_TRUE(Near(MedalImage(1).color, kBright[1]));
    EXPECT_FALSE(board->ActiveSelf());
    EXPECT_FALSE(controls->ActiveSelf());
    EXPECT_TRUE(gameOver->ActiveSelf());
    EXPECT_TRUE(scene.tweens().IsTweening(*title));
    EXPECT_EQ(std::count(analytics.events.begin(), analytics.events.end(), "LUDO_GameWin"), 1);
}

TEST_F(Screens, GameOverInTheDarkThemeTintsWithDarkColours) {
    themeToggles[1]->Click();
    setup->pieceColorSpritesIndex = {0, 1, 2, 3};
    ui->ShowGameOverScreen({3, 1, 0});
    EXPECT_EQ(ui->winnerListText->text, "310");
    EXPECT_TRUE(Near(RowImage(0).color, kDark[3]));
    EXPECT_TRUE(Near(RowImage(1).color, kDark[1]));
    EXPECT_TRUE(Near(MedalImage(2).color, kDark[0]));
}

TEST_F(Screens, TitleSpinsSteadilyAndStopsBackToUprightOnlyWhileSpinning) {
    ui->ShowGameOverScreen({0});
    scene.tweens().CancelAll(false);  // only the title spin is left below
    ui->PlayGameOverTitleImageTween();
    scene.Advance(1.5);
    EXPECT_NEAR(title->rotation, -180.0f, 3.0f);  // 120 degrees per second, clockwise

    ui->StopGameOverTitileImageTween();
    scene.Advance(0.55);
    EXPECT_NEAR(title->rotation, 0.0f, 0.5f);
    EXPECT_FALSE(scene.tweens().IsTweening(*title));

    // Not spinning: the stop leaves the angle as it is.
    ui->PlayGameOverTitleImageTween();
    scene.Advance(1.0);
    scene.tweens().CancelAll(false);
    const float stopped = title->rotation;
    ui->StopGameOverTitileImageTween();
    scene.Advance(1.0);
    EXPECT_FLOAT_EQ(title->rotation, stopped);
    EXPECT_FALSE(scene.tweens().IsTweening(*title));
}

TEST_F(Screens, RateSendsItsEventThenOpensTheSoftwareCentrePrivacyOpensThePanelInTheGame) {
    ui->OnRate();
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], "ButtonClick_RateButton");
    ASSERT_EQ(dev.links.opened.size(), 1u);
    // The game's page in the software centre, by the desktop entry's id.
    EXPECT_EQ(dev.links.opened[0], std::string("appstream://") + engine::kAppId);

    engine::SceneObject& privacy = scene.CreateObject("PrivacyPanel");
    privacy.SetActive(false);
    ui->privacyPanel = &privacy;
    ui->OnPrivacyPolicy();
    EXPECT_TRUE(privacy.ActiveSelf());
    EXPECT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(dev.links.opened.size(), 1u);  // no page to fetch
}

TEST_F(Screens, ExitQuitsAndScreensShowAndHide) {
    EXPECT_FALSE(scene.QuitRequested());
    ui->OnClickExit();
    EXPECT_TRUE(scene.QuitRequested());
    ui->ShowScreen(*gameOver);
    EXPECT_TRUE(gameOver->ActiveSelf());
    ui->HideScreen(*gameOver);
    EXPECT_FALSE(gameOver->ActiveSelf());
}

}  // namespace
}  // namespace ludo::test
