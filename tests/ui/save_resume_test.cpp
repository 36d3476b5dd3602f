// Save, resume and skip to results on the real game scene, with the private storage folder in a
// temporary folder and the dice from a seeded source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.hpp"
#include "board/game_board_setup.hpp"
#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/engine.hpp"
#include "engine/version.hpp"
#include "rules/game_logic.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/game_save.hpp"
#include "ui/game_ui.hpp"
#include "ui/skip_to_results.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

// One run of the game: a scene on headless devices whose storage folder outlives it.
struct GameRun {
    engine::HeadlessDevices dev;
    engine::FolderResources resources{LUDO_SOURCE_DIR};
    engine::FolderStorage storage;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;
    std::vector<std::string> rolls;  // "seat:face" of every roll of the game shown
    int settledTurns = 0;

    GameRun(const fs::path& folder, std::uint64_t seed, int skipDraws = 0) : dev(), storage(folder) {
        dev.random = engine::ScriptedRandom(seed);
        for (int i = 0; i < skipDraws; ++i) dev.random.Uniform(1, 6);
        dev.random.draws = 0;
        dev.resources = &resources;
        dev.storage = &storage;
        scene = std::make_unique<engine::Scene>(dev.Get());
        game = app::BuildGameScene(*scene);
        game.extras.save->newEasySeed = [seed] { return seed * 1000 + 1; };
        scene->Begin();
        scene->Step(1.0 / 60);
    }
    GameLogic& Logic() { return *game.board.gameLogic; }
    engine::SceneObject* Find(const std::string& name) { return scene->Find(name); }
    void Click(const std::string& name) {
        engine::SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        if (auto* t = o->GetComponent<engine::UIToggle>()) t->Click();
        if (auto* b = o->GetComponent<engine::UIButton>()) b->Click();
    }
    // The user's die waits for a tap.
    bool UserDieLit() {
        GameDice& die = *game.board.diceComponents[0];
        return game.board.dice[0]->ActiveInHierarchy() && die.diceCollider->enabled;
    }
    // One frame of play; the user's seat taps its die at once and takes the piece the rules' bot
    // would take.
    void Frame() {
        GameLogic& logic = Logic();
        if (UserDieLit()) {
            game.board.diceComponents[0]->OnTap();
            rolls.push_back("0:" + std::to_string(logic.CurrentDiceCount()));
        } else if (!logic.GlobalPieces().empty()) {
            for (int k = 0; k < 4; ++k) {
                GamePiece& piece = *logic.GlobalPieces()[static_cast<size_t>(k)]->GetComponentInChildren<GamePiece>();
                if (piece.pieceCollider && piece.pieceCollider->enabled) {
                    logic.MovePiece(0, logic.ChooseBotPiece(0, logic.CurrentDiceCount()));
                    break;
                }
            }
        }
        scene->Step(1.0 / 60);
    }
    bool Over() { return Find("GameOverScreen")->ActiveSelf(); }
    // Plays until `until` holds at a frame where the user's die waits for its tap.
    template <class Until>
    void PlayUntil(Until until, int maxFrames = 2'000'000) {
        for (int f = 0; f < maxFrames && !Over(); ++f) {
            if (UserDieLit() && until()) return;
            Frame();
        }
    }
    std::vector<int> Winners() { return Logic().WinnerIndexList(); }
};

class SaveResume : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ludo_save_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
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

TEST_F(SaveResume, SkipToResultsFinishesLikePlayingOnWithTheSameDice) {
    for (std::uint64_t seed : {3u, 11u}) {
        GameRun played(Folder("played" + std::to_string(seed)), seed), skipped(Folder("skipped" + std::to_string(seed)), seed);
        for (GameRun* run : {&played, &skipped}) {
            StartGame(*run);
            run->PlayUntil([run] { return run->dev.random.draws >= 30; });
            ASSERT_FALSE(run->Over());
        }
        ASSERT_EQ(played.Logic().SnapshotState(), skipped.Logic().SnapshotState());
        played.PlayUntil([] { return false; });
        ASSERT_TRUE(played.Over());

        skipped.scene->Step(1.0 / 60);
        ASSERT_TRUE(skipped.Find("SkipToResultsButton")->ActiveInHierarchy());
        skipped.Click("SkipToResultsButton");
        EXPECT_TRUE(skipped.Over());
        EXPECT_TRUE(skipped.Find("WinnerRow2")->ActiveSelf());
        EXPECT_EQ(skipped.game.ui->winnerListText->text,
                  std::to_string(played.Winners()[0]) + std::to_string(played.Winners()[1]));
        EXPECT_EQ(skipped.dev.random.draws, played.dev.random.draws);
        EXPECT_FALSE(fs::exists(Folder("skipped" + std::to_string(seed)) / SavedGame::kFileName));
    }
}

TEST_F(SaveResume, SkipIsOfferedInLocalGamesOnlyOnceTheUserHasFinished) {
    GameRun run(Folder("local"), 2);
    run.Click("PlayersThree");
    run.Click("PlayButton");
    run.scene->Step(1.0 / 60);
    EXPECT_FALSE(run.Find("SkipToResultsButton")->ActiveInHierarchy());
    run.Logic().ResumeGameData([&] {
        rules::State s = run.Logic().SnapshotState();
        s.index[0] = {56, 56, 56, 56};
        s.winners[0] = 0;
        s.winnerCount = 1;
        s.turn = 1;
        return s;
    }());
    run.scene->Step(1.0 / 60);
    ASSERT_TRUE(run.Find("SkipToResultsButton")->ActiveInHierarchy());
    const std::vector<int> winners = run.game.extras.skip->Skip();
    ASSERT_EQ(winners.size(), 2u);
    EXPECT_EQ(winners[0], 0);
    EXPECT_TRUE(winners[1] == 1 || winners[1] == 2);
    EXPECT_TRUE(run.Over());
}

}  // namespace
}  // namespace ludo
