// Save, resume and skip to results on the real game scene, with the private storage folder in a
// temporary folder and the dice from a seeded source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files_fixture.hpp"
#include "fresh_folder.hpp"
#include "game_run.hpp"
#include "engine/engine.hpp"
#include "engine/version.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "stores/dice_record.hpp"
#include "ui/game_save.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/game_ui.hpp"
#include "ui/skip_to_results.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

using test::GameRun;

class SaveResume : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test::FreshFolder("save");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Folder(const std::string& name) { return dir / name; }
    // Starts a three-seat WithBot game whose bots play Easy (their picks follow the saved seed).
    static void StartGame(GameRun& run) {
        run.Click("ModeBot");
        run.Click("PlayersThree");
        run.Click("ThemeDark");
        run.Click("BotLevelEasy");
        run.Click("PlayButton");
    }
};

TEST_F(SaveResume, AResumedGamePlaysOnToTheSameEndAsTheUninterruptedOne) {
    // The uninterrupted game, and the state and dice count where the other one will stop.
    GameRun whole(Folder("whole"), 77);
    StartGame(whole);
    int draws = 0;
    rules::State stopped;
    whole.PlayUntil([&] { return whole.dev.random.draws >= 60; });
    ASSERT_FALSE(whole.Over());
    draws = whole.dev.random.draws;
    stopped = whole.Logic().SnapshotState();
    whole.PlayUntil([] { return false; });
    ASSERT_TRUE(whole.Over());
    const std::vector<int> wholeWinners = whole.Winners();
    ASSERT_EQ(wholeWinners.size(), 2u);

    // The same game up to the same turn, then the program ends.
    {
        GameRun first(Folder("split"), 77);
        StartGame(first);
        first.PlayUntil([&] { return first.dev.random.draws >= 60; });
        ASSERT_EQ(first.dev.random.draws, draws);
        EXPECT_EQ(first.Logic().SnapshotState(), stopped);
    }
    ASSERT_TRUE(fs::exists(Folder("split") / SavedGame::kFileName));

    // A new start: Resume shows, and puts the game back where it stood, with the dice going on.
    GameRun again(Folder("split"), 77, draws);
    ASSERT_TRUE(again.Find("ResumeButton")->ActiveSelf());
    again.Click("ResumeButton");
    EXPECT_EQ(again.Logic().SnapshotState(), stopped);
    EXPECT_EQ(again.game.ui->SelectedPlayerCount(), PlayerCount::Three);
    EXPECT_EQ(again.game.ui->SelectedGameTheme(), GameTheme::Dark);
    EXPECT_EQ(again.game.extras.botLevels->Level(), BotLevel::Easy);
    EXPECT_EQ(again.Logic().CurrentBotLevel(), BotLevel::Easy);
    EXPECT_EQ(again.Logic().CurrentBotSeed(), whole.game.extras.save->EasySeed());
    again.PlayUntil([] { return false; });
    ASSERT_TRUE(again.Over());
    EXPECT_EQ(again.Winners(), wholeWinners);
    EXPECT_EQ(again.Logic().SnapshotState(), whole.Logic().SnapshotState());
    // A finished game leaves nothing to resume.
    EXPECT_FALSE(fs::exists(Folder("split") / SavedGame::kFileName));
}

TEST_F(SaveResume, PlayDiscardsTheSaveAndHomeKeepsItForResume) {
    GameRun run(Folder("a"), 5);
    EXPECT_FALSE(run.Find("ResumeButton")->ActiveSelf());
    StartGame(run);
    run.PlayUntil([&] { return run.dev.random.draws >= 20; });
    const rules::State atHome = run.Logic().SnapshotState();
    run.Click("HomeButton");
    run.scene->Step(1.0 / 60);
    ASSERT_TRUE(run.Find("ResumeButton")->ActiveInHierarchy());
    run.Click("ResumeButton");
    EXPECT_EQ(run.Logic().SnapshotState(), atHome);
    run.Click("HomeButton");
    run.Click("PlayButton");  // a new game: the old one is gone, the new one saved at once
    std::string why;
    auto text = run.storage.Read(SavedGame::kFileName);
    ASSERT_TRUE(text);
    auto saved = SavedGame::FromText(*text, engine::kAppVersion, run.game.extras.save->boardFor, why);
    ASSERT_TRUE(saved) << why;
    EXPECT_EQ(saved->state.index[0], (std::array<std::int8_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(saved->state.turn, 0);
}

TEST_F(SaveResume, ADamagedOrForeignSaveIsIgnoredWithANoteAndOneLogLine) {
    struct Case {
        const char* text;
        const char* note;
    };
    const Case cases[] = {{"{\"format\": 1, \"app\": \"0.0.1\"}", "another version"},
                          {"{\"format\": 1, \"app\"", "not a saved game"}};
    for (const Case& c : cases) {
        const fs::path folder = Folder(c.note);
        engine::WriteFileAtomically(folder / SavedGame::kFileName, c.text);
        engine::LogCapture log;
        GameRun run(folder, 1);
        EXPECT_FALSE(run.Find("ResumeButton")->ActiveSelf());
        const auto& note = run.game.extras.save->note->text;
        EXPECT_NE(note.find(c.note), std::string::npos) << note;
        int lines = 0;
        for (const auto& line : log.Lines()) lines += line.rfind("Saved game ignored: ", 0) == 0;
        EXPECT_EQ(lines, 1);
        StartGame(run);  // Play still starts a game, and its save replaces the damaged one
        EXPECT_TRUE(run.game.extras.save->note->text.empty());
        EXPECT_TRUE(run.storage.Read(SavedGame::kFileName)->find("\"state\"") != std::string::npos);
    }
}

// A save this run must leave alone (it cannot be read, or another copy of the game runs on the
// folder) stays as it is through a whole game, and the menu says why once; one too large to be a
// save is not read at all, and the next save replaces it.
TEST_F(SaveResume, ASaveThisRunMustLeaveAloneStaysAsItIsAndTheMenuSaysWhy) {
    struct Case {
        const char* name;
        std::string text;
        const char* note;  // on the menu, and in the log's one line
        const char* log;
        bool kept;
    };
    const std::string tooLarge = "{\"pad\": \"" + std::string(SavedGame::kMaxBytes, ' ') + "\"}";
    const Case cases[] = {
        {"unreadable", "{\"format\": 1}", "cannot be read", "cannot be read (Permission denied)", true},
        {"another copy runs", "{\"format\": 1}", "Ludo is already running", "Ludo is already running", true},
        {"too large", tooLarge, "too large", "more than a saved game ever takes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(c.name), file = folder / SavedGame::kFileName;
        engine::WriteFileAtomically(file, c.text);
        std::optional<engine::test::ObeyFileModes> asAUser;
        std::optional<engine::FolderStorage> firstCopy;
        if (c.name == std::string("unreadable")) {
            fs::permissions(file, fs::perms::none);
            asAUser.emplace();
        } else if (c.name == std::string("another copy runs")) {
            firstCopy.emplace(folder);
            ASSERT_TRUE(firstCopy->SoleUser());
        }
        engine::LogCapture log;
        {
            GameRun run(folder, 3);
            const auto& note = run.game.extras.save->note->text;
            EXPECT_NE(note.find(c.note), std::string::npos) << note;
            int lines = 0;
            for (const auto& line : log.Lines()) lines += line.find(c.log) != std::string::npos;
            EXPECT_EQ(lines, 1) << ::testing::PrintToString(log.Lines());
            StartGame(run);
            run.PlayUntil([&] { return run.dev.random.draws >= 20; });
            run.Click("HomeButton");
            run.Click("PlayButton");
            run.PlayUntil([&] { return run.dev.random.draws >= 30; });
        }
        asAUser.reset();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(engine::ReadWholeFile(file) == c.text, c.kept);
    }
}

// The user's seat home and the next seat to play, as a finished first place leaves a game.
rules::State UserFinished(GameLogic& logic) {
    rules::State s = logic.SnapshotState();
    s.PlaceSeat(0, {56, 56, 56, 56});
    s.winners[0] = 0;
    s.winnerCount = 1;
    s.turn = 1;
    return s;
}

TEST_F(SaveResume, SkipToResultsFinishesLikePlayingOnWithTheSameDice) {
    for (std::uint64_t seed : {3u, 11u}) {
        // A saved game whose user has finished: the next start resumes it in both runs.
        std::string saved;
        {
            GameRun first(Folder("first" + std::to_string(seed)), seed);
            StartGame(first);
            SavedGame g = *first.game.extras.save->Saved();
            g.state = UserFinished(first.Logic());
            saved = g.ToText(engine::kAppVersion);
        }
        const fs::path playedHome = Folder("played" + std::to_string(seed)), skippedHome = Folder("skipped" + std::to_string(seed));
        for (const fs::path& home : {playedHome, skippedHome}) {
            fs::create_directories(home);
            engine::WriteFileAtomically(home / SavedGame::kFileName, saved);
        }
        // Only bots are left, and the resumed game's first bot roll is under way at once; the skip
        // plays it again from the saved turn with the next draw. The game played on starts one draw
        // later, so both see the same dice from the saved turn on.
        GameRun played(playedHome, seed, 1), skipped(skippedHome, seed);
        for (GameRun* run : {&played, &skipped}) run->Click("ResumeButton");
        played.PlayUntil([] { return false; });
        ASSERT_TRUE(played.Over());

        skipped.scene->Step(1.0 / 60);
        ASSERT_TRUE(skipped.Find("SkipToResultsButton")->ActiveInHierarchy());
        skipped.Click("SkipToResultsButton");
        EXPECT_TRUE(skipped.Over());
        ASSERT_EQ(played.Winners().size(), 2u);
        EXPECT_TRUE(skipped.Find("WinnerRow2")->ActiveSelf());
        EXPECT_EQ(skipped.game.ui->winnerListText->text, "0" + std::to_string(played.Winners()[1]));
        EXPECT_EQ(skipped.dev.random.draws, played.dev.random.draws + 1);
        EXPECT_FALSE(fs::exists(skippedHome / SavedGame::kFileName));
        skipped.Click("GameOverHomeButton");
        skipped.scene->Step(1.0 / 60);
        EXPECT_FALSE(skipped.Find("ResumeButton")->ActiveSelf());
    }
}

// A skip before the user's seat is home would hand that seat to a bot; and the rolls a skip plays
// were never shown, so the dice record does not count them.
TEST_F(SaveResume, SkipIsOfferedOnlyOnceTheUserHasFinishedAndLeavesTheDiceRecordAlone) {
    for (bool withBots : {true, false}) {
        SCOPED_TRACE(withBots ? "WithBot" : "Local");
        GameRun run(Folder(withBots ? "bots" : "local"), 2);
        if (withBots) run.Click("ModeBot");
        run.Click("PlayersThree");
        run.Click("PlayButton");
        run.scene->Step(1.0 / 60);
        EXPECT_FALSE(run.Find("SkipToResultsButton")->ActiveInHierarchy());
        EXPECT_TRUE(run.game.extras.skip->Skip().empty());
        if (withBots) {  // a few rounds in, the bots' seats are still no reason to skip
            run.PlayUntil([&] { return run.dev.random.draws >= 12; });
            EXPECT_FALSE(run.Find("SkipToResultsButton")->ActiveInHierarchy());
        }

        run.Logic().ResumeGameData(UserFinished(run.Logic()));
        run.scene->Step(1.0 / 60);
        ASSERT_TRUE(run.Find("SkipToResultsButton")->ActiveInHierarchy());
        const DiceCounts before = run.game.extras.diceRecord->ThisGame();
        const std::vector<int> winners = run.game.extras.skip->Skip();
        ASSERT_EQ(winners.size(), 2u);
        EXPECT_EQ(winners[0], 0);
        EXPECT_TRUE(winners[1] == 1 || winners[1] == 2);
        EXPECT_TRUE(run.Over());
        const DiceCounts after = run.game.extras.diceRecord->ThisGame();
        for (int seat = 0; seat < 3; ++seat) EXPECT_EQ(after.Rolls(seat), before.Rolls(seat)) << seat;
        if (withBots) {
            EXPECT_GT(before.Rolls(0) + before.Rolls(1) + before.Rolls(2), 0);
        }
    }
}

}  // namespace
}  // namespace ludo
