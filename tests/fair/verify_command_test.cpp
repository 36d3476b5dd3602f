// `ludo verify FILE` on a saved room log: exit 0 with every roll checked, 1 naming the first fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/run_command.hpp"
#include "engine/safe_file.hpp"
#include "fresh_folder.hpp"
#include "logged_game.hpp"

namespace ludo::test {
namespace {

// One finished game supplies its log untouched and with a single roll altered, and a third file
// holds text that breaks off inside the JSON. A table of argument lists then goes through the
// command, and each row checks the exit status and both output streams. The order matters: the log
// is changed in place, so the good copy has to be written first. A closing run over two files
// checks the combined totals.
TEST(VerifyCommand, PassesAnHonestLogAndNamesTheFirstBadRollOfATamperedOne) {
    const std::filesystem::path dir = FreshFolder("verify");
    ASSERT_FALSE(dir.empty());
    LoggedGameOptions o;
    // The note about seat 2 that the first row expects from the good log depends on this setting.
    o.withholds = 2;
    LoggedGame g = PlayLoggedGame(o);
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "good.json", fair::WriteRoomLog(g.log)));
    // The new face is always a different one that a die can still show: 3 becomes 4, and 6 becomes
    // 6 % 6 + 1 = 1. Only the roll numbered 7 is touched, so the fault named first must be roll 7.
    for (fair::LogEvent& e : g.log.events)
        if (e.kind == fair::EventKind::Roll && e.n == 7) e.face = e.face % 6 + 1, e.drawn = 0;
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "tampered.json", fair::WriteRoomLog(g.log)));
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "broken.json", "{\"format\":"));

    // Status 1 covers a failed roll, an unreadable log and a file that cannot be opened, while 2
    // is kept for a call without a file. The last row mixes a good and a bad log: one bad file is
    // enough for status 1, and the fault is then expected with its file's path in front.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;  // a part of what it prints; the start of its errors
    } cases[] = {
        {{(dir / "good.json").string()}, 0,
         "note: seat 2 withheld its reveal and was left out of the dice key\nAll " + std::to_string(g.rolls) +
             " rolls check out\n",
         ""},
        {{(dir / "tampered.json").string()}, 1, "Roll 7 does not check out: seat ", ""},
        {{(dir / "broken.json").string()}, 1, "The log does not check out: the room log cannot be read: the log is not JSON", ""},
        {{(dir / "missing.json").string()}, 1, "", "ludo verify: cannot open "},
        {{}, 2, "", "ludo verify: name a room log\n"},
        {{(dir / "good.json").string(), (dir / "tampered.json").string()}, 1,
         (dir / "tampered.json").string() + ": Roll 7 does not check out: seat ", ""},
    };
    for (const Case& c : cases) {
        const CommandRun run = RunCommand("verify", c.args);
        const std::string what = c.args.empty() ? "no file" : c.args[0];
        EXPECT_EQ(run.status, c.status) << what << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << what << ": " << run.out;
        // A search backwards from position 0 can only match at the very start, so this is a prefix
        // test, unlike the search anywhere in the output above.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << ": " << run.err;
    }
    // The numbers drawn over every roll that checked out, for the fairness test.
    const CommandRun both = RunCommand("verify", {(dir / "good.json").string(), (dir / "good.json").string()});
    EXPECT_EQ(both.status, 0);
    EXPECT_NE(both.out.find((dir / "good.json").string() + ": All " + std::to_string(g.rolls) + " rolls check out\n"),
              std::string::npos);
    // The same file is named twice and counted twice, so a game of 100 rolls must give a total of
    // 200.
    EXPECT_NE(both.out.find("Numbers drawn in the " + std::to_string(2 * g.rolls) + " rolls of the logs that check out: chi-square "),
              std::string::npos)
        << both.out;
    std::filesystem::remove_all(dir);
}

// Saves one game twice, first with the house rules it was played under and then with the default
// rules put in their place. The first log must pass and the second must fail, which shows that the
// check uses the rules the log states.
TEST(VerifyCommand, ReplaysALogUnderItsHouseRulesAndCatchesRulesChangedAfterTheGame) {
    const std::filesystem::path dir = FreshFolder("verify_rules");
    ASSERT_FALSE(dir.empty());
    LoggedGameOptions o;
    // These two settings together are what the command is expected to call "family" in its note.
    o.rules.leaveOnOne = true, o.rules.captureRollsAgain = false;
    LoggedGame g = PlayLoggedGame(o);
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "family.json", fair::WriteRoomLog(g.log)));
    // The same log claiming the classic game it was not.
    g.log.rules = {};
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "classic.json", fair::WriteRoomLog(g.log)));

    const CommandRun good = RunCommand("verify", {(dir / "family.json").string()});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("note: the game was played with the house rules family\nAll " + std::to_string(g.rolls) +
                            " rolls check out\n"),
              std::string::npos)
        << good.out;
    const CommandRun changed = RunCommand("verify", {(dir / "classic.json").string()});
    EXPECT_EQ(changed.status, 1) << changed.out;
    // No roll number is expected here, because the first roll at which the two sets of rules part
    // depends on how the game went.
    EXPECT_NE(changed.out.find(" does not check out: "), std::string::npos) << changed.out;
    EXPECT_EQ(changed.out.find("house rules"), std::string::npos) << changed.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ludo::test
