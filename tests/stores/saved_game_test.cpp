/*
 * Checks that a saved game survives the trip to text and back, and that text unfit to resume is
 * turned away with a reason. One sample game is written by ToText and read by FromText, which gets
 * the app version, a lookup giving the board for a player count, and a string for the reason. The
 * refusal cases edit the sample's JSON, so they follow the format as it is written now.
 */
#include "stores/saved_game.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "rules/shipped_board.hpp"
#include "engine/engine.hpp"

namespace ludo {
namespace {

using test::ShippedBoard;

// A three-seat game stopped in mid-turn: seat 0 has finished and is ranked first, while seat 2 has
// thrown a six. The seats hold different pieces, so mixed-up seats would show in the comparison.
SavedGame Sample() {
    SavedGame g;
    g.userColor = PlayerColor::Green;
    g.gameType = GameType::WithBot;
    g.playerCount = PlayerCount::Three;
    g.gameTheme = GameTheme::Dark;
    g.botLevel = BotLevel::Hard;
    g.diceRecordGame = 42;
    // Above both 2^53 and the signed 64-bit range, so a seed passed through a double or a signed
    // integer would come back changed.
    g.easySeed = 0xFEEDFACECAFEBEEFull;
    g.state = rules::NewGame(*ShippedBoard(3), 3);
    g.state.PlaceSeat(0, {56, 56, 56, 56});
    g.state.winners[0] = 0;
    g.state.winnerCount = 1;
    g.state.PlaceSeat(1, {3, -1, 20, 51});
    g.state.PlaceSeat(2, {10, 10, -1, -1});
    g.state.turn = 2;
    g.state.sixes = 1;
    g.state.face = 6;
    return g;
}

TEST(SavedGame, ReadsBackExactlyWhatWasWritten) {
    const SavedGame g = Sample();
    std::string why;
    const auto back = SavedGame::FromText(g.ToText("1.0"), "1.0", ShippedBoard, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->state, g.state);
    EXPECT_EQ(back->userColor, g.userColor);
    EXPECT_EQ(back->gameType, g.gameType);
    EXPECT_EQ(back->playerCount, g.playerCount);
    EXPECT_EQ(back->gameTheme, g.gameTheme);
    EXPECT_EQ(back->botLevel, g.botLevel);
    EXPECT_EQ(back->diceRecordGame, g.diceRecordGame);
    EXPECT_EQ(back->easySeed, g.easySeed);
}

TEST(SavedGame, AGameWithHouseRulesResumesWithThemAndAClassicOneNamesNone) {
    SavedGame g = Sample();
    EXPECT_EQ(g.ToText("1.0").find("\"rules\""), std::string::npos) << "a classic save is as it always was";
    g.state.rules.leaveOnOne = true;
    g.state.rules.safeCells = false;
    std::string why;
    const auto back = SavedGame::FromText(g.ToText("1.0"), "1.0", ShippedBoard, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->state, g.state);
    // Checked apart from the state, whose comparison would also pass if it left the rules out.
    EXPECT_TRUE(back->state.rules.leaveOnOne && !back->state.rules.safeCells);
    // A quick game in which a seat is ranked though nothing of it is home cannot have been played.
    g.state.rules = {};
    g.state.rules.quick = 2;
    EXPECT_FALSE(SavedGame::FromText(g.ToText("1.0"), "1.0", ShippedBoard, why));
}

// Each way a file can be wrong, and the reason given for ignoring it.
TEST(SavedGame, RefusesWhatIsNotASaveOfThisVersionForThisBoard) {
    using Json = nlohmann::json;
    const Json good = Json::parse(Sample().ToText("1.0"));
    // Each change is made to a fresh copy of the good save, so a case carries that one fault and
    // no other.
    auto with = [&](auto change) {
        Json j = good;
        change(j);
        return j.dump();
    };
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", "not a saved game"},
        {"cut short", good.dump().substr(0, 80), "not a saved game"},
        {"an array", "[1, 2]", "not a saved game"},
        {"another app version", with([](Json& j) { j["app"] = "0.9"; }), "another version"},
        {"another format", with([](Json& j) { j["format"] = 2; }), "another version"},
        {"no format", with([](Json& j) { j.erase("format"); }), "another version"},
        {"unknown colour", with([](Json& j) { j["userColor"] = "Purple"; }), "a choice of the game"},
        {"level as a number", with([](Json& j) { j["botLevel"] = 2; }), "a choice of the game"},
        {"no seed", with([](Json& j) { j.erase("easySeed"); }), "seed is missing"},
        {"no state", with([](Json& j) { j.erase("state"); }), "the board is missing"},
        {"index past the end", with([](Json& j) { j["state"]["pieces"][1][0] = 57; }), "the board is damaged"},
        {"a changed path", with([](Json& j) { j["state"]["paths"][1][5] = 3; }), "does not belong"},
        {"seats and choice differ", with([](Json& j) { j["playerCount"] = "Four"; }), "does not belong"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that a reason left by the one before cannot satisfy the
        // check.
        std::string why;
        EXPECT_FALSE(SavedGame::FromText(c.text, "1.0", ShippedBoard, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

}  // namespace
}  // namespace ludo
