#include "stores/dice_record.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "engine/files_fixture.hpp"
#include "fresh_folder.hpp"
#include "game_scene_fixture.hpp"
#include "ui/dice_record_panel.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

class DiceRecordFile : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test::FreshFolder("dice");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path File() const { return dir / DiceRecord::kFileName; }
};

TEST_F(DiceRecordFile, CountsPerSeatAndFaceInThisGameAndOverAllGamesAcrossRestarts) {
    std::int64_t first = 0;
    {
        DiceRecord r;
        r.Open(File());
        ASSERT_FALSE(r.InMemory());
        r.BeginGame(2);
        EXPECT_EQ(r.CurrentGame(), 0);
        r.Record(0, 3, 6);  // all at home: a 3 drawn shows a six
        r.Record(0, 6, 6);
        r.Record(1, 6, 2);  // a third six shown as a 2
        first = r.CurrentGame();
        EXPECT_GT(first, 0);
        r.BeginGame(4);
        r.Record(0, 3, 3);
        r.Record(3, 1, 1);
        const DiceCounts now = r.ThisGame();
        EXPECT_EQ(now.seats[0].drawn, (FaceCounts{0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(now.seats[3].shown, (FaceCounts{1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(now.Rolls(1), 0);
    }
    DiceRecord again;
    again.Open(File());
    const DiceCounts all = again.AllGames();
    EXPECT_EQ(all.seats[0].drawn, (FaceCounts{0, 0, 2, 0, 0, 1}));
    EXPECT_EQ(all.seats[0].shown, (FaceCounts{0, 0, 1, 0, 0, 2}));
    EXPECT_EQ(all.seats[1].drawn, (FaceCounts{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(all.seats[1].shown, (FaceCounts{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(all.AllDrawn(), (FaceCounts{1, 0, 2, 0, 0, 2}));

    // A resumed game counts on into its own row; an unknown one, or one of another size, starts anew.
    EXPECT_FALSE(again.ContinueGame(first, 4));
    EXPECT_FALSE(again.ContinueGame(first + 100, 2));
    ASSERT_TRUE(again.ContinueGame(first, 2));
    again.Record(1, 4, 4);
    EXPECT_EQ(again.ThisGame().seats[1].drawn, (FaceCounts{0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(again.CurrentGame(), first);
}

TEST_F(DiceRecordFile, OnlineGamesAreCountedApartFromThisMachinesOwnAndAnOlderRecordKeepsItsGames) {
    {
        // A record from before online games: its games table has no "online" column.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE games(id INTEGER PRIMARY KEY AUTOINCREMENT, seats INTEGER NOT NULL);"
                               "CREATE TABLE faces(game INTEGER NOT NULL REFERENCES games(id), seat INTEGER NOT NULL,"
                               " face INTEGER NOT NULL, drawn INTEGER NOT NULL DEFAULT 0, shown INTEGER NOT NULL DEFAULT 0,"
                               " PRIMARY KEY(game, seat, face));"
                               "INSERT INTO games(seats) VALUES(2); INSERT INTO faces VALUES(1, 0, 4, 3, 3);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        DiceRecord r;
        r.Open(File());
        ASSERT_FALSE(r.InMemory());
        r.BeginGame(4, true);
        r.Record(2, 5, 5);
        r.Record(2, 6, 6);
        EXPECT_EQ(r.ThisGame().seats[2].drawn, (FaceCounts{0, 0, 0, 0, 1, 1}));
        r.BeginGame(2);
        r.Record(0, 1, 1);
    }
    DiceRecord again;
    again.Open(File());
    EXPECT_EQ(again.AllGames().seats[0].drawn, (FaceCounts{1, 0, 0, 3, 0, 0}));
    EXPECT_EQ(again.AllGames().Rolls(2), 0);
    EXPECT_EQ(again.AllGames(true).seats[2].drawn, (FaceCounts{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(again.AllGames(true).Rolls(0), 0);
}

TEST_F(DiceRecordFile, NumbersOutsideTheDieAndSeatsOutsideTheTableAreNotCounted) {
    DiceRecord r;
    r.Open(File());
    r.BeginGame(4);
    for (auto [seat, drawn, shown] : {std::tuple{-1, 3, 3}, {4, 3, 3}, {0, 0, 3}, {0, 7, 3}, {0, 3, 0}, {0, 3, 9}})
        r.Record(seat, drawn, shown);
    EXPECT_EQ(r.CurrentGame(), 0);
    EXPECT_EQ(r.AllGames().AllDrawn(), FaceCounts{});
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    return kept.str();
}

// A damaged file is kept aside and the record goes on in a new one; a link is never followed, and
// its target is left as it was while the session counts in memory.
TEST_F(DiceRecordFile, ADamagedFileIsKeptAsideAndALinkIsNeverFollowed) {
    const std::string junk = "this is not a database, just some bytes a crash or a user left here\n";
    struct Case {
        const char* name;
        bool link;  // dice_record.db is a link to the junk, else the junk itself
    };
    for (const Case c : {Case{"damaged", false}, Case{"link", true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path junkFile = c.link ? dir / "elsewhere.db" : File();
        std::ofstream(junkFile, std::ios::binary) << junk;
        if (c.link) fs::create_symlink(junkFile, File());
        engine::LogCapture log;
        {
            DiceRecord r;
            r.Open(File());
            EXPECT_EQ(r.InMemory(), c.link);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.link ? "is a link, and links are never followed" : "was damaged"))
                << log.Lines()[0];
            r.BeginGame(2);
            r.Record(0, 5, 5);
            EXPECT_EQ(r.ThisGame().seats[0].drawn[4], 1);
        }
        const fs::path kept = c.link ? junkFile : dir / "dice_record.db.damaged";
        EXPECT_EQ(ReadAll(kept), junk);
        if (!c.link) {
            DiceRecord again;
            again.Open(File());
            EXPECT_EQ(again.AllGames().seats[0].drawn[4], 1);
        }
    }
}

// A roll that cannot be stored when it is rolled is counted all the same and stored later; the log
// says why once, in SQLite's words for the fault, not for the rollback after it.
TEST_F(DiceRecordFile, RollsThatCannotBeStoredYetAreKeptUntilTheyCanBe) {
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case c : {Case{"another copy writes", "database is locked"}, Case{"full disk", "disk"}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::LogCapture log;
        {
            DiceRecord r;
            r.Open(File());
            r.BeginGame(2);
            r.Record(0, 1, 6);
            {
                sqlite3* other = nullptr;
                std::optional<engine::test::FileSizeLimit> full;
                if (c.reason == std::string("database is locked")) {
                    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
                    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
                } else {
                    // Room for a few bytes more than the log holds: the next roll's write stops short.
                    fs::path wal = File();
                    wal += "-wal";
                    full.emplace(fs::file_size(wal) + 10);
                }
                for (int i = 0; i < 4; ++i) r.Record(1, 2, 2);
                EXPECT_EQ(r.Waiting(), 4u);
                EXPECT_EQ(r.ThisGame().seats[1].drawn[1], 4);
                sqlite3_close(other);  // its transaction ends unfinished
            }
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0];
            EXPECT_FALSE(log.Contains("rollback") || log.Contains("not an error")) << log.Lines()[0];
            r.Record(1, 3, 3);
            EXPECT_EQ(r.Waiting(), 0u);
        }
        DiceRecord again;
        again.Open(File());
        const DiceCounts all = again.AllGames();
        EXPECT_EQ(all.seats[0].drawn, (FaceCounts{1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(all.seats[1].drawn, (FaceCounts{0, 4, 1, 0, 0, 0}));
    }
}

// The panel's verdict speaks first, in words, with the test small below it.
TEST(DiceRecordPanelWords, TheVerdictSaysHowTheDiceLookAndTheTestLineGivesTheP) {
    struct Case {
        FaceCounts drawn;
        const char* verdict;
        const char* test;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, "No roll yet", ""},
        {{1, 2, 3, 4, 5, 6}, "Too few rolls to judge yet: 21 of 30", ""},
        {{200, 210, 205, 195, 215, 209}, "Your dice look fair: 1,234 rolls, each face 15.8\u2013""17.4%",
         "chi-square test against a fair die: p = 0.94"},
        {{5, 8, 9, 8, 10, 21}, "These dice look uneven: 61 rolls, faces 8.2\u2013""34.4%",
         "chi-square test against a fair die: p = 0.009"},
        {{100, 100, 100, 100, 100, 400}, "These dice look uneven: 900 rolls, faces 11.1\u2013""44.4%",
         "chi-square test against a fair die: p < 0.001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiceRecordPanel::Verdict(c.drawn, "No roll yet"), c.verdict);
        EXPECT_EQ(DiceRecordPanel::TestLine(c.drawn), c.test);
    }
}

// The real scene: every roll reaches the record with its drawn number and its face.
class DiceRecordInGame : public test::GameSceneFixture {};

TEST_F(DiceRecordInGame, RollsOfTheGameAreRecordedAsDrawnAndShownAndThePanelShowsThem) {
    DiceRecord& record = *game.extras.diceRecord;
    EXPECT_TRUE(record.InMemory());  // the headless scene has no storage folder
    Tap("PlayButton");
    dev.random.Push({2});  // seat 0 has every piece at home: the 2 drawn shows a six
    Tap("Dice1");
    scene.Advance(1.2);
    EXPECT_EQ(logic.CurrentDiceCount(), 6);
    const DiceCounts counts = record.ThisGame();
    EXPECT_EQ(counts.seats[0].drawn, (FaceCounts{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(counts.seats[0].shown, (FaceCounts{0, 0, 0, 0, 0, 1}));

    Tap("DiceRecordButton");  // hidden with the menu: nothing opens
    EXPECT_FALSE(Shown("DiceRecordPanel"));
    Tap("GameDiceRecordButton");
    ASSERT_TRUE(Shown("DiceRecordPanel"));
    const DiceRecordPanel& panel = *game.extras.dicePanel;
    EXPECT_EQ(panel.thisGame.seats[0].drawn[1]->text, "1");
    EXPECT_EQ(panel.thisGame.seats[0].shown[5]->text, "1");
    EXPECT_EQ(panel.thisGame.seats[0].drawn[6]->text, "1");
    EXPECT_FALSE(panel.thisGame.seats[1].drawnRow->ActiveSelf());  // seat 1 has not rolled
    EXPECT_EQ(panel.thisGame.sentence->text, "Too few rolls to judge yet: 1 of 30");
    EXPECT_EQ(panel.thisGame.pValue->text, "");
    EXPECT_EQ(panel.thisGame.seats[0].name->text, "Red");  // this game's seats by their colours
    EXPECT_EQ(panel.allGames.seats[0].name->text, "Seat 1");
    EXPECT_EQ(panel.onlineLine->text, "Online games: no roll yet");  // this game's dice are the machine's
    Tap("DiceRecordCloseButton");
    EXPECT_FALSE(Shown("DiceRecordPanel"));
}

}  // namespace
}  // namespace ludo
