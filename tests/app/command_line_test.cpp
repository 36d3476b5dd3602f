/*
 * Tests the option parser by itself, then the `play` command run inside this process. The parser
 * tests bind local variables to options, parse a list of arguments and then look at the variables
 * and at Error(). The command tests share a fixture whose folder, fresh for each test, holds the
 * scripts and a fake browser. They expect status 2 for a refused option and 1 for a script that
 * names an unknown scene.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fresh_folder.hpp"
#include "app/commands.hpp"
#include "app/flags.hpp"
#include "run_command.hpp"

namespace ludo::app {
namespace {

namespace fs = std::filesystem;

TEST(FlagsTest, GoodValuesAreStored) {
    bool headless = false;
    int players = 4;
    long long games = 1;
    std::uint64_t seed = 0;
    std::optional<std::uint64_t> maybe;
    double speed = 1;
    std::string name;
    fs::path trace;
    Flags flags;
    flags.Switch("--headless", headless);
    flags.Integer("--players", players, 2, 4);
    flags.Integer("--games", games, 1, 100'000'000);
    flags.Unsigned("--seed", seed);
    // The optional starts empty, so `--again 0` can be told from no `--again` at all; the
    // comparison with 0u below fails for an empty one.
    flags.Unsigned("--again", maybe);
    flags.Number("--speed", speed, 0.25, 4);
    // The last argument lets an empty value through, so `--name=` stores "". Registered without
    // it, as in the next test, an empty name is refused.
    flags.Text("--name", name, true);
    flags.Path("--trace", trace);
    // Takes the words that belong to no option. Without such a list, as in the next test, a stray
    // word is refused as an unknown option.
    std::vector<std::string> rest;
    ASSERT_TRUE(flags.Parse({"--headless", "--players=2", "--games", "100000000", "--seed", "18446744073709551615",
                             "--again", "0", "--speed", "0.5", "--name=", "--trace", "t.txt", "extra"},
                            &rest))
        << flags.Error();
    EXPECT_TRUE(headless);
    EXPECT_EQ(players, 2);
    EXPECT_EQ(games, 100'000'000);
    EXPECT_EQ(seed, 18446744073709551615ull);
    EXPECT_EQ(maybe, 0u);
    EXPECT_EQ(speed, 0.5);
    EXPECT_EQ(name, "");
    EXPECT_EQ(trace, "t.txt");
    EXPECT_EQ(rest, std::vector<std::string>{"extra"});
    EXPECT_TRUE(flags.Seen("--speed"));
}

TEST(FlagsTest, ABadValueNamesTheFlagAndTheValue) {
    // `--seed=` carries an empty value and a lone `--seed` none, so their messages differ.
    // 18446744073709551616 is one above the largest 64-bit number and must not wrap to 0. NaN
    // compares false with both limits, so a check for "below or above" alone would let it in.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--players", "5"}, R"(--players "5": needs a whole number from 2 to 4)"},
        {{"--players", "2.5"}, R"(--players "2.5": needs a whole number from 2 to 4)"},
        {{"--players", "+3"}, R"(--players "+3": needs a whole number from 2 to 4)"},
        {{"--games", "-1"}, R"(--games "-1": needs a whole number from 1 to 100000000)"},
        {{"--games", "99999999999999999999"}, R"(--games "99999999999999999999": needs a whole number from 1 to 100000000)"},
        {{"--seed", " -1"}, R"(--seed " -1": needs a whole number from 0 to 18446744073709551615)"},
        {{"--seed", "-1"}, R"(--seed "-1": needs a whole number from 0 to 18446744073709551615)"},
        {{"--seed", "0x10"}, R"(--seed "0x10": needs a whole number from 0 to 18446744073709551615)"},
        {{"--seed", "18446744073709551616"}, R"(--seed "18446744073709551616": needs a whole number from 0 to 18446744073709551615)"},
        {{"--seed="}, R"(--seed "": needs a whole number from 0 to 18446744073709551615)"},
        {{"--speed", "inf"}, R"(--speed "inf": needs a number from 0.25 to 4)"},
        {{"--speed", "nan"}, R"(--speed "nan": needs a number from 0.25 to 4)"},
        {{"--trace", ""}, R"(--trace "": needs a file name, not an empty one)"},
        {{"--name", ""}, R"(--name "": needs a value that is not empty)"},
        {{"--seed"}, "--seed needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--colour", "red"}, R"(unknown option "--colour")"},
        {{"stray"}, R"(unknown option "stray")"},
        {{"--players", "\x1b[2J"}, R"(--players "\x1b[2J": needs a whole number from 2 to 4)"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        bool headless = false;
        int players = 4;
        long long games = 1;
        // Starts at 7 rather than 0 so that a refused value which was stored all the same would
        // show.
        std::uint64_t seed = 7;
        double speed = 1;
        std::string name = "kept";
        fs::path trace = "kept";
        Flags flags;
        flags.Switch("--headless", headless);
        flags.Integer("--players", players, 2, 4);
        flags.Integer("--games", games, 1, 100'000'000);
        flags.Unsigned("--seed", seed);
        flags.Number("--speed", speed, 0.25, 4);
        flags.Text("--name", name);
        flags.Path("--trace", trace);
        EXPECT_FALSE(flags.Parse(args));
        EXPECT_EQ(flags.Error(), message);
        EXPECT_EQ(players, 4);
        EXPECT_EQ(seed, 7u);
        EXPECT_EQ(trace, "kept");
    }
}

// A value the command checks itself is refused in the command's words; the tools name an
// unknown option without quotes. Control bytes are escaped either way.
TEST(FlagsTest, ACommandsOwnCheckWordsTheWholeRefusal) {
    std::string level = "kept";
    Flags flags(Flags::Unknown::Plain);
    // The callback returns an empty string to accept a value and the whole refusal otherwise. It
    // assigns level only after its check, so the refused `mid` leaves `hard` in place.
    flags.Value("--level", [&level](const std::string& v) {
        if (v != "easy" && v != "hard") return "--level " + QuotedValue(v) + " is no level";
        level = v;
        return std::string();
    });
    EXPECT_TRUE(flags.Parse({"--level=hard"})) << flags.Error();
    EXPECT_EQ(level, "hard");
    EXPECT_FALSE(flags.Parse({"--level", "mid\x1b"}));
    EXPECT_EQ(flags.Error(), R"(--level "mid\x1b" is no level)");
    EXPECT_FALSE(flags.Parse({"--frob\x07"}));
    EXPECT_EQ(flags.Error(), R"(unknown option --frob\x07)");
    EXPECT_EQ(level, "hard");
}

using Ran = test::CommandRun;
using test::RunCommand;

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::FreshFolder("cli");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the script and returns its path. The temporary stream closes at the end of its
    // statement, so the file is complete before a command reads it. The name is fixed: a second
    // call in one test overwrites the first script, which must have run by then.
    std::string Script(const std::string& text) {
        const fs::path file = dir / "s.ludo";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    fs::path dir;
};

TEST_F(CommandLineTest, PlayRefusesABadFlagValueByName) {
    // The blank before -1 matters: a conversion in the manner of strtoull skips it and wraps -1 to
    // the largest seed instead of failing.
    const Ran r = RunCommand("play", {"--seed", " -1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(R"(ludo: --seed " -1": needs a whole number from 0 to 18446744073709551615)"),
              std::string::npos)
        << r.err;
}

TEST_F(CommandLineTest, PlayRefusesALanguageItDoesNotSpeak) {
    const std::pair<const char*, const char*> cases[] = {
        {"xx", R"(ludo: --lang "xx": the game speaks en, es, pt_BR, fr, de, hi, id)"},
        {"de_DE\x1b[2J", R"(ludo: --lang "de_DE\x1b[2J": the game speaks en, es, pt_BR, fr, de, hi, id)"},
        {"", R"(ludo: --lang "": needs a value that is not empty)"},
    };
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(code);
        const Ran r = RunCommand("play", {"--lang", code, "--headless"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(message) + "\nusage: ludo "), std::string::npos) << r.err;
    }
}

TEST_F(CommandLineTest, AScriptsUnknownSceneIsAnErrorOfItsLine) {
    Ran r = RunCommand("play", {"--headless", "--script", Script("# a comment first\nscene nope\nwait 1\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "script:2: no scene named nope\n");
    r = RunCommand("play", {"--headless", "--script", Script("scene \x1b[31mred\n")});
    EXPECT_EQ(r.err, "script:1: no scene named \\x1b[31mred\n");
}

TEST_F(CommandLineTest, ScriptedRunsLogLinksInsteadOfOpeningThem) {
    // A browser that leaves a mark when it is started.
    const fs::path browser = dir / "bin" / "xdg-open";
    fs::create_directories(browser.parent_path());
    std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >> " << (dir / "opened").string() << "\n";
    fs::permissions(browser, fs::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldHome = std::getenv("LUDO_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("PATH", (browser.parent_path().string() + ":" + oldPath).c_str(), 1);
    ::setenv("LUDO_HOME", (dir / "home").c_str(), 1);
    // The fake browser's folder stands first in PATH, so a lookup of xdg-open would find it before
    // a real one.
    const Ran r = RunCommand("play", {"--headless", "--script",
                                      Script("wait 0.5\ntap RateButton\nwait 0.5\n"
                                             "expect-log Link not opened in a headless or scripted run: appstream://\n")});
    ::setenv("PATH", oldPath.c_str(), 1);
    // A variable that was unset is unset again, not left empty, because later tests run in this
    // same process.
    if (oldHome) ::setenv("LUDO_HOME", savedHome.c_str(), 1); else ::unsetenv("LUDO_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    // A browser started in spite of all is a child of this process: once every child has ended
    // (at once when there is none), its mark would be written.
    int status = 0;
    // waitpid returns -1 once no child is left, which ends the loop; an interrupted wait (EINTR)
    // is tried again.
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
    EXPECT_FALSE(fs::exists(dir / "opened"));
}

}  // namespace
}  // namespace ludo::app
