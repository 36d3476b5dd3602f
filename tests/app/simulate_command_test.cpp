// `ludo simulate` as the command line runs it: refused flag values, traces that cannot be written,
// the same trace for any number of threads and either way of playing, and the loader's reason for
// a damaged position file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/simulation.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "rules/batch.hpp"
#include "run_command.hpp"

namespace ludo::testing {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;

CommandRun Simulate(const std::vector<std::string>& args) { return test::RunCommand("simulate", args); }

// Reads in binary so that traces are compared byte for byte. A file that cannot be opened gives an
// empty string, not an error, so callers check the command's status as well.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One refused command line. The message is searched for within the error output, so a case may
// give only the part it cares about. The name ends up in the test's name and must be unique and
// made of letters, digits or underscores.
struct FlagCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class SimulateFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SimulateFlagTest, ABadValueIsRefusedNamingTheFlagAndTheValue) {
    const CommandRun r = Simulate(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: ludo simulate"), std::string::npos);
    // A refusal must come before any result is printed: standard output stays empty and the usage
    // goes to the error output.
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Simulate, SimulateFlagTest,
    ::testing::Values(FlagCase{"FivePlayers", {"--players", "5"}, "--players \"5\" is not a whole number from 2 to 4"},
                      FlagCase{"NegativeGames", {"--games", "-1"}, "--games \"-1\" is not a whole number"},
                      FlagCase{"SeedWithASpace", {"--seed", " -1"}, "--seed \" -1\" is not a whole number"},
                      FlagCase{"SeedBeyondRange", {"--seed", "18446744073709551616"}, "--seed \"18446744073709551616\""},
                      FlagCase{"NoJobs", {"--jobs", "0"}, "--jobs \"0\""},
                      FlagCase{"GamesWithText", {"--games", "10x"}, "--games \"10x\""},
                      FlagCase{"EmptyTrace", {"--trace", ""}, "--trace needs a value, not an empty text"},
                      FlagCase{"MissingValue", {"--games"}, "--games needs a value"},
                      FlagCase{"UnknownFlag", {"--fast"}, "unknown option \"--fast\""},
                      FlagCase{"UnknownRules", {"--rules", "fast"}, "--rules: \"fast\" is not classic, quick, family"},
                      FlagCase{"RuleWithoutValue", {"--rules", "safe-cells=maybe"}, "safe-cells=\"maybe\": a rule is on or off"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulateCommand, ATraceThatCannotBeWrittenIsAnErrorWithItsReason) {
    // The two targets fail at different moments. /dev/full can be opened but refuses every write
    // for lack of space, while the second path cannot be opened at all because its folder does not
    // exist.
    for (const char* target : {"/dev/full", "/proc/self/no-such-folder/trace.jsonl"}) {
        SCOPED_TRACE(target);
        const CommandRun r = Simulate({"--games", "3", "--players", "2", "--trace", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

// The place table and the mean rolls of a run: the lines between the header (which names the
// threads and the form) and the game length (which only the scalar form and the scene count).
std::string PlacesAndRolls(const std::string& out) {
    // The slice starts at the newline that ends the header. If the game length line is missing, it
    // runs to the end of the text; if there is no newline at all, substr throws, so pass only the
    // output of a run that succeeded.
    const size_t from = out.find('\n'), to = out.find("mean game length");
    return out.substr(from, to - from);
}

TEST(SimulateCommand, TheTraceAndTablesAreTheSameForAnyNumberOfThreadsAndEveryForm) {
    const fs::path dir = fs::temp_directory_path() / ("ludo-simulate-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The order counts: the checks at the end pick outs[2] as the scene, outs[3] as the scalar
    // form and outs[4] as the run with game seconds. New ways belong at the end, where the loop
    // below adds its own.
    std::vector<std::vector<std::string>> ways{{"--jobs", "1"}, {"--jobs", "3"}, {"--jobs", "2", "--scene"},
                                               {"--scalar"}, {"--jobs", "2", "--game-seconds"}};
    for (const char* form : {"avx2", "avx512"}) {
        rules::batch::Form f;
        // The form is filled in by ParseForm, so availability is asked only after parsing
        // succeeded. Forms this machine cannot run are left out rather than failed.
        if (rules::batch::ParseForm(form, f) && rules::batch::FormAvailable(f)) ways.push_back({"--jobs", "2", "--form", form});
    }
    std::vector<std::string> traces, outs;
    for (const std::vector<std::string>& extra : ways) {
        // The number of traces read so far names the file, giving trace0, trace1 and so on, so no
        // run overwrites another's.
        const fs::path file = dir / ("trace" + std::to_string(traces.size()));
        std::vector<std::string> args{"--games", "40", "--players", "3", "--seed", "9", "--trace", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun r = Simulate(args);
        ASSERT_EQ(r.status, 0) << r.err;
        traces.push_back(ReadAll(file));
        outs.push_back(r.out);
    }
    fs::remove_all(dir);
    // Forty games must leave forty closing marks. This also keeps the comparisons below from
    // passing on traces that are equal only because they are empty or cut short.
    int closings = 0;
    for (size_t at = traces[0].find("\"end\":true"); at != std::string::npos; at = traces[0].find("\"end\":true", at + 1))
        ++closings;
    EXPECT_EQ(closings, 40);
    for (size_t i = 1; i < ways.size(); ++i) {
        SCOPED_TRACE(ways[i].back());
        EXPECT_EQ(traces[i], traces[0]);
        EXPECT_EQ(PlacesAndRolls(outs[i]), PlacesAndRolls(outs[0]));
    }
    // The header names the form; the batch form says that it leaves the game seconds out, and the
    // scalar form's game seconds are the scene's.
    auto line = [](const std::string& out, const char* start) {
        // Cuts out the line from the given start up to its newline, or gives an empty string when
        // the start is not found. Two missing lines would thus compare equal, which is why the
        // scene's line is first checked to contain "game seconds".
        const size_t at = out.find(start);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    const std::string best = rules::batch::FormName(rules::batch::BestForm());
    EXPECT_NE(outs[0].substr(0, outs[0].find('\n')).find(best), std::string::npos) << outs[0];
    EXPECT_NE(line(outs[3], "ludo simulate").find(", scalar"), std::string::npos) << outs[3];
    EXPECT_NE(line(outs[2], "mean game length").find("game seconds"), std::string::npos);
    EXPECT_EQ(line(outs[3], "mean game length"), line(outs[2], "mean game length"));
    EXPECT_EQ(line(outs[4], "mean game length"), line(outs[2], "mean game length"));
    // Where the best form is the scalar one, the first run does count game seconds, so "not
    // counted" is expected only on machines with a batch form.
    if (rules::batch::BestForm() != rules::batch::Form::Scalar) {
        EXPECT_NE(line(outs[0], "mean game length").find("not counted"), std::string::npos) << outs[0];
    }
}

// House rules are played on the core (and the scene): the header and the trace's first line name
// them, the game seconds are counted, a classic run says nothing of rules, and every way plays the
// same games.
TEST(SimulateCommand, HouseRulesAreNamedInTheHeaderAndTheTraceAndPlayTheSameOnEveryForm) {
    const fs::path dir = fs::temp_directory_path() / ("ludo-simulate-rules-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> traces, outs;
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{{"--jobs", "1"}, {"--jobs", "3"}, {"--jobs", "2", "--scene"}}) {
        const fs::path file = dir / ("trace" + std::to_string(traces.size()));
        // No seed is given, so the runs can agree only if the default seed is the same each time.
        // The rules text takes a preset and then changes one rule of it.
        std::vector<std::string> args{"--games", "30", "--players", "4", "--rules", "family,quick=2", "--trace", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun r = Simulate(args);
        ASSERT_EQ(r.status, 0) << r.err;
        traces.push_back(ReadAll(file));
        outs.push_back(r.out);
    }
    const CommandRun classic = Simulate({"--games", "30", "--players", "4", "--trace", (dir / "classic").string()});
    const std::string classicTrace = ReadAll(dir / "classic");
    fs::remove_all(dir);
    ASSERT_EQ(classic.status, 0) << classic.err;
    const std::string header = outs[0].substr(0, outs[0].find('\n'));
    // No form was asked for, yet the header must say scalar. The preset is spelled out as single
    // rules, here leave-on-one and capture-roll, followed by quick=2.
    EXPECT_NE(header.find(", scalar, rules leave-on-one=on,capture-roll=off,quick=2"), std::string::npos) << header;
    EXPECT_NE(outs[0].find("game seconds"), std::string::npos) << outs[0];
    // The trace's folder has "rules" in its name, so this check would also fail if the command
    // printed the trace's path on standard output.
    EXPECT_EQ(classic.out.find("rules"), std::string::npos) << classic.out;
    const std::string first = traces[0].substr(0, traces[0].find('\n'));
    EXPECT_EQ(first, "{\"options\":{\"captureRollsAgain\":false,\"exactEnd\":true,\"leaveOnOne\":true,\"quick\":2,"
                     "\"safeCells\":true,\"threeSixesLoseTurn\":false},\"rules\":\"leave-on-one=on,capture-roll=off,quick=2\"}");
    // Nine characters are exactly `{"game":0`: a classic trace begins with its first game and has
    // no line of options before it.
    EXPECT_EQ(classicTrace.substr(0, 9), "{\"game\":0");
    for (size_t i = 1; i < traces.size(); ++i) {
        EXPECT_EQ(traces[i], traces[0]) << i;
        EXPECT_EQ(PlacesAndRolls(outs[i]), PlacesAndRolls(outs[0])) << i;
    }
    // Shows that the rules change the games; if they were named but ignored, all the comparisons
    // above would still pass.
    EXPECT_NE(PlacesAndRolls(outs[0]), PlacesAndRolls(classic.out));
}

// Each seat's row of the place table, as numbers (a bot table's level and first share left out),
// and the mean rolls line.
std::vector<std::string> PlaceRows(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // This line is kept whole, decimals included. It is not added twice, since its first word
        // is no number and the check below skips it.
        if (line.rfind("mean rolls per game", 0) == 0) rows.push_back(line);
        std::istringstream words(line);
        std::string word, row;
        // Keeps lines whose first word is all digits, the seat number; blank lines and headings
        // fall out here. After that only whole numbers are added, so a line like "1 normal 33.3%
        // 20 25" becomes "1 20 25".
        if (!(words >> word) || word.find_first_not_of("0123456789") != std::string::npos) continue;
        row = word;
        while (words >> word)
            if (word.find_first_not_of("0123456789") == std::string::npos) row += " " + word;
        rows.push_back(row);
    }
    return rows;
}

// A table of Normal bots is the plain run's games: the same seed plays the same games, whatever
// the threads, under any rules.
TEST(SimulateCommand, EveryNormalBotPlaysTheGamesOfAPlainRunWithTheSameSeed) {
    struct Case {
        std::vector<std::string> plain, bots;
    };
    // The bot runs give no player count: the number of levels listed sets it. Thread counts differ
    // within each pair on purpose.
    const Case cases[] = {
        {{"--players", "3", "--jobs", "1"}, {"--bots", "normal,normal,normal", "--jobs", "3"}},
        {{"--players", "4", "--rules", "quick", "--jobs", "2"}, {"--bots", "normal,normal,normal,normal", "--rules", "quick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bots[1]);
        std::vector<std::string> plain{"--games", "60", "--seed", "11"}, bots{"--games", "60", "--seed", "11"};
        plain.insert(plain.end(), c.plain.begin(), c.plain.end());
        bots.insert(bots.end(), c.bots.begin(), c.bots.end());
        const CommandRun a = Simulate(plain), b = Simulate(bots);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        const std::vector<std::string> rows = PlaceRows(a.out);
        // One row for each seat plus the mean rolls line, so 3 players give 4. The count is read
        // from plain[1], so `--players` and its value must stay first in each case. It also rules
        // out two empty lists comparing equal.
        EXPECT_EQ(rows.size(), std::stoul(c.plain[1]) + 1) << a.out;
        EXPECT_EQ(PlaceRows(b.out), rows) << a.out << b.out;
    }
    // Another level plays other games.
    const CommandRun plain = Simulate({"--games", "60", "--seed", "11", "--players", "3"});
    const CommandRun hard = Simulate({"--games", "60", "--seed", "11", "--bots", "normal,hard,normal"});
    EXPECT_NE(PlaceRows(hard.out), PlaceRows(plain.out));
}

TEST(SimulateCommand, AFormThisMachineLacksOrDoesNotKnowIsRefused) {
    const CommandRun unknown = Simulate({"--games", "2", "--form", "sse9"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--form \"sse9\" is not scalar, avx2 or avx512"), std::string::npos) << unknown.err;
    for (const char* form : {"avx2", "avx512"}) {
        rules::batch::Form f;
        // Both names must parse on every machine; whether the processor can run the form is a
        // separate question, asked next.
        ASSERT_TRUE(rules::batch::ParseForm(form, f));
        if (rules::batch::FormAvailable(f)) continue;
        const CommandRun r = Simulate({"--games", "2", "--form", form});
        EXPECT_EQ(r.status, 2);
        // A known form that is not available must be refused, not quietly replaced by another one.
        EXPECT_NE(r.err.find("has no"), std::string::npos) << r.err;
    }
}

struct DamageCase {
    const char* name;
    const char* text;  // of the path resource "1"
    const char* why;
};

class DamagedPositionsTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPositionsTest, TheLoadersReasonIsGiven) {
    // The real position files are copied into memory and only "1" is then overwritten, so the
    // loader has a single damaged resource to complain about. The replacement must follow the
    // loop, which would otherwise put the real text back.
    engine::FolderResources folder{LUDO_SOURCE_DIR};
    engine::MemoryResources resources;
    for (const char* name : {"MovableBoardPositions", "01", "02", "03", "04", "1", "2", "3", "4"})
        resources.texts[std::string(kPositionsFolder) + name] = *folder.Text(std::string(kPositionsFolder) + name);
    resources.texts[std::string(kPositionsFolder) + "1"] = GetParam().text;
    std::string why;
    EXPECT_FALSE(app::LoadSimulationBoard(resources, 4, why).has_value());
    EXPECT_NE(why.find("PositionsData/1"), std::string::npos) << why;
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

// The first text is valid JSON with 3 cells where 57 are needed, so the loader's own check must
// catch it. The second breaks off inside the array and must fail in parsing; only the word "JSON"
// of that message is fixed.
INSTANTIATE_TEST_SUITE_P(Simulate, DamagedPositionsTest,
                         ::testing::Values(DamageCase{"TooShort", "{\"movablePositionIndex\":[0,1,2]}",
                                                      "is not a path of 57 board cells"},
                                           DamageCase{"NotJson", "{\"movablePositionIndex\":[0,1,", "JSON"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* text;
    bool ok;
};

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, OnlyPlainDigitsWithinTheRangeAreTaken) {
    std::string error;
    const auto v = app::ParseWholeNumber("--n", GetParam().text, 2, 1000, error);
    EXPECT_EQ(v.has_value(), GetParam().ok) << GetParam().text;
    if (!GetParam().ok) {
        // rfind from position 0 can match only at the very start, so this asks that the message
        // begin with the flag and the quoted value.
        EXPECT_EQ(error.rfind("--n \"", 0), 0u) << error;
    }
}

// The range is 2 to 1000 with both ends allowed, hence 1 and 1001 as the nearest refusals. Leading
// zeros are accepted, but signs, blanks, a hex prefix and a decimal point are not, and a number
// too long for 64 bits must be refused rather than wrapped into range.
INSTANTIATE_TEST_SUITE_P(Flags, WholeNumberTest,
                         ::testing::Values(NumberCase{"2", true}, NumberCase{"1000", true}, NumberCase{"0042", true},
                                           NumberCase{"1", false}, NumberCase{"1001", false}, NumberCase{"", false},
                                           NumberCase{"+5", false}, NumberCase{"-5", false}, NumberCase{" 5", false},
                                           NumberCase{"5 ", false}, NumberCase{"0x10", false},
                                           NumberCase{"5.0", false},
                                           NumberCase{"99999999999999999999999", false}));

TEST(Flags, ControlBytesInAValueAreShownEscaped) {
    std::string error;
    EXPECT_FALSE(app::ParseWholeNumber("--games", "1\n\x1b", 1, 9, error).has_value());
    // The newline and the escape byte each appear as four visible characters, which keeps the
    // message on one line and keeps the terminal from acting on it.
    EXPECT_EQ(error, "--games \"1\\x0a\\x1b\" is not a whole number from 1 to 9");
}

}  // namespace
}  // namespace ludo::testing
