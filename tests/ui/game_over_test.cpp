// The game-over screen in the real game scene: who won, how the user did, and Play again.
#include "game_scene_fixture.hpp"
#include "online/ad_manager.hpp"
#include "online/clients/ad_client.hpp"
#include "online/service_fakes.hpp"

namespace ludo::test {
namespace {

class GameOverTest : public GameSceneFixture {
protected:
    std::string RowText(int k) { return ui.winnerRowTexts[static_cast<size_t>(k)]->text; }
    bool YouOn(int k) { return ui.winnerRowYouTags[static_cast<size_t>(k)]->ActiveInHierarchy(); }
    // The medal a row shows over its seat's disc, or "" for none.
    static std::string MedalOf(engine::SceneObject& row) {
        engine::SceneObject* medal = row.Child(0)->Child(1);
        return medal->ActiveSelf() ? medal->GetComponent<engine::UIImage>()->sprite.image.str() : "";
    }
    // Whether a shown text of the row says `words`.
    static bool RowSays(engine::SceneObject& row, const std::string& words) {
        std::vector<engine::UIText*> texts;
        row.GetComponentsInChildren(texts);
        for (engine::UIText* t : texts)
            if (t->gameObject().ActiveInHierarchy() && t->text == words) return true;
        return false;
    }
};

struct ResultCase {
    const char* mode;
    const char* count;
    std::vector<int> winners;
    std::vector<std::string> rows;
    int youRow;  // -1: the user did not finish
    std::string headline;
    std::string digits;
    std::string lastRow;  // the seat left on the board
    bool lastIsYou;
    std::string kindWord;
};

TEST_F(GameOverTest, RowsNameRankAndColourTheUsersRowIsMarkedAndTheHeadlineGivesTheResult) {
    // The user plays Blue: seats 0..3 play Blue, Green, Yellow, Red; with two seats, Blue and Yellow.
    // Against the bots seat 0 is the user; in pass-and-play every seat is a person: the headline
    // names the winner and no row is the user's.
    const ResultCase cases[] = {
        {"ModeBot", "PlayersTwo", {0}, {"1st Blue"}, 0, "You win!", "0", "2nd Yellow", false, "Well done!"},
        {"ModeBot", "PlayersTwo", {1}, {"1st Yellow"}, -1, "You finished 2nd", "1", "2nd Blue", true, "Better luck next time!"},
        {"ModeBot", "PlayersFour", {2, 1, 0}, {"1st Yellow", "2nd Green", "3rd Blue"}, 2, "You finished 3rd", "210", "4th Red", false, "Well played!"},
        {"ModeBot", "PlayersFour", {3, 1, 2}, {"1st Red", "2nd Green", "3rd Yellow"}, -1, "You finished 4th", "312", "4th Blue", true, "Better luck next time!"},
        {"ModeBot", "PlayersThree", {0, 2}, {"1st Blue", "2nd Yellow"}, 0, "You win!", "02", "3rd Green", false, "Well done!"},
        {"ModeBot", "PlayersThree", {2, 1}, {"1st Yellow", "2nd Green"}, -1, "You finished 3rd", "21", "3rd Blue", true, "Better luck next time!"},
        {"ModeLocal", "PlayersTwo", {0}, {"1st Blue"}, -1, "Blue wins!", "0", "2nd Yellow", false, "Good game, everyone!"},
        {"ModeLocal", "PlayersFour", {2, 1, 0}, {"1st Yellow", "2nd Green", "3rd Blue"}, -1, "Yellow wins!", "210", "4th Red", false, "Good game, everyone!"},
        {"ModeLocal", "PlayersThree", {2, 1}, {"1st Yellow", "2nd Green"}, -1, "Yellow wins!", "21", "3rd Blue", false, "Good game, everyone!"},
    };
    Tap("ColorBlue");
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.digits);
        Tap(c.mode);
        Tap(c.count);
        Tap("PlayButton");
        ui.ShowGameOverScreen(c.winners);
        ASSERT_TRUE(Shown("GameOverScreen"));
        for (int k = 0; k < 3; ++k) {
            const bool used = k < static_cast<int>(c.rows.size());
            EXPECT_EQ(Shown("WinnerRow" + std::to_string(k + 1)), used) << k;
            if (!used) continue;
            EXPECT_EQ(RowText(k), c.rows[static_cast<size_t>(k)]) << k;
            EXPECT_EQ(YouOn(k), k == c.youRow) << k;
        }
        // The seat left on the board has its row below the winners, so a user who came last sees it.
        EXPECT_TRUE(Shown("LastPlaceRow"));
        EXPECT_EQ(ui.lastPlaceRowText->text, c.lastRow);
        EXPECT_EQ(ui.lastPlaceYouTag->ActiveInHierarchy(), c.lastIsYou);
        EXPECT_EQ(ui.gameOverHeadline->text, c.headline);
        EXPECT_EQ(ui.winnerListText->text, c.digits);  // the seats' digits stay
        EXPECT_EQ(ui.gameOverKindWord->text, c.kindWord);
        // Gold, silver and bronze by place; the fourth place has none.
        for (int k = 0; k < static_cast<int>(c.rows.size()); ++k)
            EXPECT_EQ(MedalOf(*ui.winnerListArray[static_cast<size_t>(k)]), "art/rank_" + std::to_string(k + 1) + ".svg");
        EXPECT_EQ(MedalOf(*ui.lastPlaceRow), c.lastRow[0] == '4' ? "" : "art/rank_" + c.lastRow.substr(0, 1) + ".svg");
        // The digits under the rows are seat numbers: each winner's row and the last one say theirs.
        for (size_t k = 0; k < c.winners.size(); ++k)
            EXPECT_TRUE(RowSays(*ui.winnerListArray[k], "seat " + c.digits.substr(k, 1))) << k;
        const int seats = c.count == std::string("PlayersTwo") ? 2 : c.count == std::string("PlayersThree") ? 3 : 4;
        int left = 0;
        while (c.digits.find(std::to_string(left)) != std::string::npos) ++left;
        ASSERT_LT(left, seats);
        EXPECT_TRUE(RowSays(*ui.lastPlaceRow, "seat " + std::to_string(left)));
        // Paper flies only for a user who won.
        EXPECT_EQ(Shown("Confetti"), c.headline == "You win!");
        Tap("GameOverHomeButton");
    }
}

TEST_F(GameOverTest, PlayAgainStartsTheSameKindOfGameAsHomeThenPlayWould) {
    auto& services = scene.CreateObject("Services");
    auto& ads = services.AddComponent<AdManager>();
    FakeAdNetwork network;
    ads.adClient = &network;
    scene.Step(1.0 / 60);
    // Advertising on, with nothing ever loaded: every ask for an interstitial makes a fresh request.
    ads.InitializeAdMob("app", kTestBannerUnit, kTestInterstitialUnit);
    auto asks = [&network] { return network.Count("interstitial"); };
    for (const char* name : {"ModeBot", "ColorGreen", "PlayersThree", "ThemeDark"}) Tap(name);

    // The way through Home and Play, as the measure.
    Tap("PlayButton");
    ui.ShowGameOverScreen({1, 0});
    int before = asks();
    Tap("GameOverHomeButton");
    Tap("PlayButton");
    const int throughHome = asks() - before;

    ui.ShowGameOverScreen({1, 0});
    before = asks();
    EXPECT_EQ(Tap("PlayAgainButton"), "ui:PlayAgainButton");
    EXPECT_EQ(asks() - before, throughHome);
    EXPECT_GT(throughHome, 0);
    EXPECT_FALSE(Shown("GameOverScreen"));
    EXPECT_FALSE(Shown("MainSelectionScreen"));
    EXPECT_TRUE(Shown("GameplayBoard"));
    EXPECT_EQ(logic.PlayerCountValue(), 3);
    EXPECT_EQ(logic.CurrentGameType(), GameType::WithBot);
    EXPECT_EQ(setup.pieceColorSpritesIndex, (std::array<int, 4>{2, 3, 0, 1}));
    EXPECT_EQ(game.board.boardPicture->GetComponent<engine::SpriteRenderer>()->sprite.image, "art/board_dark.svg");
    EXPECT_TRUE(logic.WinnerIndexList().empty());
    EXPECT_TRUE(DieTappable(1));
    for (int e = 0; e < 4; ++e) EXPECT_FALSE(ui.winElements[static_cast<size_t>(e)]->ActiveSelf());
    // The scene outlives neither the fake network nor the class-wide instance.
    scene.Destroy(services);
    scene.Step(1.0 / 60);
    AdManager::instance = nullptr;
}

}  // namespace
}  // namespace ludo::test
