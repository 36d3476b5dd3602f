// Check the dice on the game-over screen: shown after online games only, it says what the check
// of the fetched log found, and keeps the log under a name the server's text cannot steer.
#include "ui/dice_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_extras.hpp"
#include "app/verify.hpp"
#include "fair/logged_game.hpp"
#include "fresh_folder.hpp"
#include "game_scene_fixture.hpp"

namespace ludo {
namespace {

class DiceCheckFixture : public ::testing::Test {
protected:
    std::filesystem::path dir = test::FreshFolder("dice_check");
    engine::FolderStorage storage{dir};
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::HeadlessDevices dev;
    std::unique_ptr<engine::Scene> scene;
    DiceCheck* check = nullptr;
    engine::SceneObject* button = nullptr;
    engine::UIText* result = nullptr;
    // The fetch's answer is given by the test, as the connection would give it later.
    DiceCheck::Done pending;

    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        dev.storage = &storage;
        scene = std::make_unique<engine::Scene>(dev.Get());
        engine::SceneObject& screen = scene->CreateObject("GameOverScreen");
        check = &screen.AddComponent<DiceCheck>();
        button = &scene->CreateObject("CheckDiceButton", &screen);
        result = &scene->CreateObject("CheckDiceResult", &screen).AddComponent<engine::UIText>();
        check->button = button;
        check->result = result;
        check->check = [this](std::string_view log) { return app::CheckRoomLogText(log, folder); };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void OfferFetch() {
        check->Offer([this](DiceCheck::Done done) { pending = std::move(done); });
    }
};

TEST_F(DiceCheckFixture, AnHonestLogChecksOutAndIsKeptForVerify) {
    check->Hide();
    EXPECT_FALSE(button->ActiveSelf());  // a game on this machine has nothing to check
    OfferFetch();
    EXPECT_TRUE(button->ActiveSelf());
    const test::LoggedGame g = test::PlayLoggedGame();
    const std::string text = fair::WriteRoomLog(g.log);
    check->OnClick();
    EXPECT_EQ(result->text, "Checking the dice…");
    ASSERT_TRUE(pending);
    pending(text, "");
    EXPECT_EQ(result->text, "All " + std::to_string(g.rolls) + " rolls check out");
    EXPECT_EQ(check->SavedAs(), "room_log_K7WQ3M.json");
    EXPECT_EQ(storage.Read("room_log_K7WQ3M.json"), text);
}

TEST_F(DiceCheckFixture, ATamperedLogNamesItsFirstBadRollAndAFailedFetchSaysWhy) {
    test::LoggedGame g = test::PlayLoggedGame();
    for (fair::LogEvent& e : g.log.events)
        if (e.kind == fair::EventKind::Roll && e.n == 3) e.face = e.face % 6 + 1, e.drawn = 0;
    OfferFetch();
    check->OnClick();
    pending(fair::WriteRoomLog(g.log), "");
    EXPECT_EQ(result->text.rfind("Roll 3 does not check out: seat ", 0), 0u) << result->text;
    EXPECT_EQ(check->SavedAs(), "room_log_K7WQ3M.json");
    // Whatever the server calls its room, only letters and digits reach the file name.
    EXPECT_EQ(RoomLogFileName("AB_../C"), "room_log_ABC.json");
    EXPECT_EQ(RoomLogFileName("../.."), "room_log_room.json");
    EXPECT_EQ(RoomLogFileName(std::string(40, 'Z')), "room_log_" + std::string(16, 'Z') + ".json");

    check->OnClick();
    pending(std::nullopt, "the connection dropped");
    EXPECT_EQ(result->text, "The room's log could not be fetched: the connection dropped");

    // An answer that comes after the screen moved on changes nothing.
    check->OnClick();
    DiceCheck::Done late = pending;
    check->Hide();
    late(fair::WriteRoomLog(g.log), "");
    EXPECT_EQ(result->text, "");
}

// The real game-over screen: the button by the finishing order's buttons, tapped as a player would.
class DiceCheckOnGameOver : public test::GameSceneFixture {};

TEST_F(DiceCheckOnGameOver, TheButtonAppearsForAnOnlineGameAndItsVerdictTakesItsPlace) {
    DiceCheck& check = *game.extras.diceCheck;
    ui.gameOverScreenPanel->SetActive(true);
    EXPECT_FALSE(Shown("CheckDiceButton"));
    EXPECT_FALSE(Shown("CheckDiceResult"));
    const test::LoggedGame g = test::PlayLoggedGame();
    int fetches = 0;
    check.Offer([&](DiceCheck::Done done) {
        ++fetches;
        done(fair::WriteRoomLog(g.log), "");
    });
    ASSERT_TRUE(Shown("CheckDiceButton"));
    EXPECT_EQ(Tap("CheckDiceButton"), "ui:CheckDiceButton");
    EXPECT_FALSE(Shown("CheckDiceButton"));
    ASSERT_TRUE(Shown("CheckDiceResult"));
    EXPECT_EQ(check.result->text, "All " + std::to_string(g.rolls) + " rolls check out");
    Tap("CheckDiceResult");  // checks again
    EXPECT_EQ(fetches, 2);
}

}  // namespace
}  // namespace ludo
