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
#include "run_command.hpp"

namespace ludo::testing {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;

CommandRun Simulate(const std::vector<std::string>& args) { return test::RunCommand("simulate", args); }

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
                      FlagCase{"UnknownFlag", {"--fast"}, "unknown option \"--fast\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulateCommand, ATraceThatCannotBeWrittenIsAnErrorWithItsReason) {
    for (const char* target : {"/dev/full", "/proc/self/no-such-folder/trace.jsonl"}) {
        SCOPED_TRACE(target);
        const CommandRun r = Simulate({"--games", "3", "--players", "2", "--trace", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(SimulateCommand, TheTraceAndTablesAreTheSameForAnyNumberOfThreadsAndEitherWay) {
    const fs::path dir = fs::temp_directory_path() / ("ludo-simulate-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> traces, tables;
    for (std::vector<std::string> extra : {std::vector<std::string>{"--jobs", "1"}, {"--jobs", "3"}, {"--jobs", "2", "--scene"}}) {
        const fs::path file = dir / ("trace" + std::to_string(traces.size()));
        std::vector<std::string> args{"--games", "12", "--players", "3", "--seed", "9", "--trace", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun r = Simulate(args);
        ASSERT_EQ(r.status, 0) << r.err;
        traces.push_back(ReadAll(file));
        // The table without the header (which names the threads) and the speed line.
        const size_t from = r.out.find('\n'), to = r.out.find("games per second");
        tables.push_back(r.out.substr(from, to - from));
    }
    fs::remove_all(dir);
    int closings = 0;
    for (size_t at = traces[0].find("\"end\":true"); at != std::string::npos; at = traces[0].find("\"end\":true", at + 1))
        ++closings;
    EXPECT_EQ(closings, 12);
    EXPECT_EQ(traces[1], traces[0]);
    EXPECT_EQ(traces[2], traces[0]);
    EXPECT_EQ(tables[1], tables[0]);
    EXPECT_EQ(tables[2], tables[0]);
}

struct DamageCase {
    const char* name;
    const char* text;  // of the path resource "1"
    const char* why;
};

class DamagedPositionsTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPositionsTest, TheLoadersReasonIsGiven) {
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
        EXPECT_EQ(error.rfind("--n \"", 0), 0u) << error;
    }
}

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
    EXPECT_EQ(error, "--games \"1\\x0a\\x1b\" is not a whole number from 1 to 9");
}

}  // namespace
}  // namespace ludo::testing
