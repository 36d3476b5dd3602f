// Reading and writing position resources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/commands.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "tools/position_data.hpp"

namespace ludo {
namespace {

// Turns points into pairs, which have an == and which GoogleTest can print. The comparison is
// exact, with no tolerance.
std::vector<std::pair<float, float>> Points(const std::vector<CustomVector>& v) {
    std::vector<std::pair<float, float>> out;
    for (const auto& p : v) out.emplace_back(p.x, p.y);
    return out;
}

// Parses and prints again with an indent of four. The text must be valid JSON, since parse throws
// otherwise.
std::string Pretty(const std::string& compact) { return nlohmann::json::parse(compact).dump(4); }

TEST(PositionLoader, CompactAndPrettyPrintedGiveIdenticalRecords) {
    engine::FolderResources shipped(LUDO_SOURCE_DIR);
    engine::MemoryResources compact, pretty;
    std::vector<std::string> names{kMovableBoardPositions};
    for (int c = 1; c <= 4; ++c) names.insert(names.end(), {HomeResourceName(c), PathResourceName(c)});
    for (const auto& name : names) {
        auto text = shipped.Text(kPositionsFolder + name);
        ASSERT_TRUE(text) << name;
        compact.texts[kPositionsFolder + name] = *text;
        pretty.texts[kPositionsFolder + name] = Pretty(*text);
        // Guards the test itself: if a shipped file were already indented this way, both stores
        // would hold the same text and the comparisons below would prove nothing.
        ASSERT_NE(*text, Pretty(*text));
    }
    EXPECT_EQ(Points(LoadMovablePositions(compact, kMovableBoardPositions)->movablePositions),
              Points(LoadMovablePositions(pretty, kMovableBoardPositions)->movablePositions));
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(Points(LoadHomePositions(compact, HomeResourceName(c))->homePositions),
                  Points(LoadHomePositions(pretty, HomeResourceName(c))->homePositions));
        EXPECT_EQ(LoadPlayerPath(compact, PathResourceName(c))->movablePositionIndex,
                  LoadPlayerPath(pretty, PathResourceName(c))->movablePositionIndex);
    }
}

// The loader takes whatever length it finds and neither trims nor refuses it: six spots and 60
// entries both load. Whether a record can be played on is decided separately, by
// HomePositionsProblem and PlayerPathProblem.
TEST(PositionLoader, AcceptsIntegerNotationAnyKeyOrderAndExtraEntries) {
    engine::MemoryResources res;
    res.texts["PositionsData/01"] =
        R"({ "homePositions": [ {"y": -1, "x": 2}, {"x": 1e0, "y": 0.5}, {"x": 0, "y": 0},
             {"x": -3, "y": 4}, {"x": 9, "y": 9}, {"x": 8, "y": 8} ] })";
    // Builds a path that counts from 0 to 59, so each entry equals its index and entry 56 must
    // read 56.
    res.texts["PositionsData/1"] = R"({"movablePositionIndex":[)" + [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += (i ? "," : "") + std::to_string(i);
        return s;
    }() + "]}";
    auto home = LoadHomePositions(res, "01");
    ASSERT_TRUE(home);
    ASSERT_EQ(home->homePositions.size(), 6u);  // the game uses the first four
    EXPECT_EQ(Points(home->homePositions)[0], std::make_pair(2.0f, -1.0f));
    EXPECT_EQ(Points(home->homePositions)[1], std::make_pair(1.0f, 0.5f));
    EXPECT_EQ(home->homePositions[0].Position(), (engine::Vec2{2.0f, -1.0f}));
    auto path = LoadPlayerPath(res, "1");
    ASSERT_TRUE(path);
    ASSERT_EQ(path->movablePositionIndex.size(), 60u);  // the game reads entries 0..56
    EXPECT_EQ(path->movablePositionIndex[56], 56);
}

struct BadResource {
    const char* label;
    const char* text;  // nullptr: the resource is missing
};

class PositionLoaderFailure : public ::testing::TestWithParam<BadResource> {};

// The same bad text is stored under a home, a path and a cells name, so each of the three loaders
// meets it. With a null text nothing is stored and all three resources are missing.
TEST_P(PositionLoaderFailure, GivesOneLogLineNamingTheResourceAndNoRecord) {
    const BadResource& bad = GetParam();
    engine::MemoryResources res;
    if (bad.text) {
        res.texts["PositionsData/02"] = bad.text;
        res.texts["PositionsData/3"] = bad.text;
        res.texts["PositionsData/MovableBoardPositions"] = bad.text;
    }
    struct Case {
        std::string name;
        bool loaded;
    };
    // The capture must exist before the loads in the table below. A braced list is evaluated from
    // left to right, so log line i belongs to case i.
    engine::LogCapture log;
    const Case cases[] = {{"02", LoadHomePositions(res, "02").has_value()},
                          {"3", LoadPlayerPath(res, "3").has_value()},
                          {"MovableBoardPositions", LoadMovablePositions(res, "MovableBoardPositions").has_value()}};
    const auto lines = log.Lines();
    // Three lines for three loads: a loader that logged twice or kept silent would shift the
    // lines, so the test stops before indexing them.
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(cases[i].loaded) << cases[i].name;
        // The quotes are part of the search, so the full resource name has to appear and not just
        // a longer name that contains it.
        EXPECT_NE(lines[i].find("\"PositionsData/" + cases[i].name + "\""), std::string::npos) << lines[i];
    }
}

// The NotAnArray text holds all three keys, each with a value of the wrong type, so every loader
// finds its own key and has to refuse what is under it. The labels become test names and must stay
// unique.
INSTANTIATE_TEST_SUITE_P(
    Resources, PositionLoaderFailure,
    ::testing::Values(BadResource{"Missing", nullptr}, BadResource{"Empty", ""}, BadResource{"Truncated", "{\"homePositions\":["},
                      BadResource{"NotAnObject", "[1,2,3]"}, BadResource{"OtherKey", R"({"points":[]})"},
                      BadResource{"NotAnArray", R"({"homePositions":{},"movablePositionIndex":7,"movablePositions":"a"})"}),
    [](const auto& info) { return std::string(info.param.label); });

// Text that is well-formed JSON of almost the right shape, per record.
struct WrongShape {
    const char* label;
    const char* home;  // for "01"
    const char* path;  // for "1"
};

class PositionLoaderWrongShape : public ::testing::TestWithParam<WrongShape> {};

TEST_P(PositionLoaderWrongShape, IsRejectedWithOneLogLine) {
    engine::MemoryResources res;
    res.texts["PositionsData/01"] = GetParam().home;
    res.texts["PositionsData/1"] = GetParam().path;
    engine::LogCapture log;
    EXPECT_FALSE(LoadHomePositions(res, "01"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("\"PositionsData/01\""), std::string::npos);
    // Empties the capture so that the count for the path starts from zero again. Without this the
    // second size check would see two lines.
    log.Clear();
    EXPECT_FALSE(LoadPlayerPath(res, "1"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("\"PositionsData/1\""), std::string::npos);
}

// The two texts of a row can fail for different reasons: FractionOrMissingY has a point without y
// and a path entry of 2.5. 3000000000 is a valid JSON integer but is above 2147483647, and 1e60
// fits a double but not a float.
INSTANTIATE_TEST_SUITE_P(
    Entries, PositionLoaderWrongShape,
    ::testing::Values(
        WrongShape{"TextEntry", R"({"homePositions":[{"x":"1","y":2}]})", R"({"movablePositionIndex":[0,"1",2]})"},
        WrongShape{"BooleanEntry", R"({"homePositions":[{"x":true,"y":2}]})", R"({"movablePositionIndex":[0,true]})"},
        WrongShape{"NullEntry", R"({"homePositions":[{"x":null,"y":2}]})", R"({"movablePositionIndex":[null]})"},
        WrongShape{"FractionOrMissingY", R"({"homePositions":[{"x":1}]})", R"({"movablePositionIndex":[0,2.5]})"},
        WrongShape{"TooLargeOrPointNotObject", R"({"homePositions":[[1,2]]})",
                   R"({"movablePositionIndex":[3000000000]})"},
        WrongShape{"HugeOrNested", R"({"homePositions":[{"x":1e60,"y":0}]})", R"({"movablePositionIndex":[[1]]})"}),
    [](const auto& info) { return std::string(info.param.label); });

// One document and what reading it gives: the numbers of the record (x0, y0, x1, ... for points,
// the entries for a path) or the problem its single log line names.
struct ReadCase {
    const char* label;
    const char* name;  // "01": home spots, "1": a path, "MovableBoardPositions": the cells
    const char* text;  // nullptr: the resource is missing
    // Double holds every 32-bit integer and every float exactly, so one type serves all three
    // records and they can be compared with ==. An empty list with an empty problem means a record
    // that loads with no entries, as in EmptyArray.
    std::vector<double> numbers;
    std::string problem;  // empty: the record loads
    // Needed because a plain C string ends at its first NUL. In TextAfterNul the object takes 28
    // bytes, the NUL sits at offset 28 and 7 more bytes follow, which makes 36.
    size_t size = 0;      // the text's length, for a text holding a NUL byte
};

// The name picks the loader: "1" reads a path, "01" home spots and anything else board cells. A
// failed load comes back as nullopt, which keeps it apart from a record with no entries.
std::optional<std::vector<double>> LoadAsNumbers(const engine::IResources& res, const std::string& name) {
    std::vector<double> out;
    auto addPoints = [&out](const std::vector<CustomVector>& v) {
        for (const auto& p : v) out.insert(out.end(), {p.x, p.y});
    };
    if (name == "1") {
        auto path = LoadPlayerPath(res, name);
        if (!path) return std::nullopt;
        // Replaces the contents with the entries, each converted from int to double without loss.
        out.assign(path->movablePositionIndex.begin(), path->movablePositionIndex.end());
    } else if (name == "01") {
        auto home = LoadHomePositions(res, name);
        if (!home) return std::nullopt;
        addPoints(home->homePositions);
    } else {
        auto cells = LoadMovablePositions(res, name);
        if (!cells) return std::nullopt;
        addPoints(cells->movablePositions);
    }
    return out;
}

// Entries are counted from 0 and the first bad one is reported: in [0,2.0,"x",true] that is entry
// 1. 2.0 is refused although its value is whole, because it isn't written as an integer.
class PositionLoaderReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PositionLoaderReads, GivesTheRecordOrNamesTheProblem) {
    const ReadCase& c = GetParam();
    engine::MemoryResources res;
    // Without a size the text is taken up to its first NUL. A null text stores nothing, which is
    // the missing case.
    if (c.text) res.texts[std::string("PositionsData/") + c.name] = c.size ? std::string(c.text, c.size) : c.text;
    engine::LogCapture log;
    const auto numbers = LoadAsNumbers(res, c.name);
    // The problem decides which way the case goes. A record that loads must also leave the log
    // empty, so a warning beside a good result fails too.
    if (c.problem.empty()) {
        ASSERT_TRUE(numbers) << (log.Lines().empty() ? "" : log.Lines()[0]);
        EXPECT_EQ(*numbers, c.numbers);
        EXPECT_TRUE(log.Lines().empty());
    } else {
        EXPECT_FALSE(numbers);
        // Compares the entire log with one full message, so the wording, the resource name and the
        // number of lines are all fixed here. A changed message in the loader needs its rows
        // changed as well.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string("Could not read position resource \"PositionsData/") +
                                                        c.name + "\": " + c.problem});
    }
}

// The largest finite float, written as a double. PastFloatMax uses 3.4028235e38, which is slightly
// larger yet would round back to this value as a float, so its refusal shows that the limit is
// applied before rounding.
constexpr double kFloatMax = 3.4028234663852886e38;

// CoordinateRounding tells the two routes apart. The decimal is a hair above 1 + 2^-24: a double
// drops the excess, leaving a tie that rounds to 1, while going straight to float would round up.
// The integer is 2^60 + 2^36 + 1, just past the midpoint of two floats, so it rounds up to 2^60 +
// 2^37; through a double the last 1 would be lost and the result would be 2^60. In
// BrokenAfterWrongShape bad syntax is reported ahead of the absent key.
INSTANTIATE_TEST_SUITE_P(
    Documents, PositionLoaderReads,
    ::testing::Values(
        // Repeated keys: the last one counts, whether it mends or spoils the record.
        ReadCase{"RepeatedKeyLastWins", "01",
                 R"({"homePositions":[{"x":9,"y":9},{"x":"a"}],"homePositions":[{"x":1,"y":2}]})", {1, 2}, ""},
        ReadCase{"RepeatedKeyLastSpoils", "1", R"({"movablePositionIndex":[1,2],"movablePositionIndex":{}})", {},
                 R"("movablePositionIndex" is not an array)"},
        ReadCase{"RepeatedCoordinateLastWins", "01", R"({"homePositions":[{"x":"a","y":4,"x":3},{"x":5,"y":6,"y":7}]})",
                 {3, 4, 5, 7}, ""},
        ReadCase{"RepeatedCoordinateLastSpoils", "01", R"({"homePositions":[{"x":1,"y":2},{"x":1,"y":2,"x":null}]})", {},
                 R"(entry 1 of "homePositions" is not a point with numbers x and y)"},
        // Look-alike keys deeper in the document are not the record's.
        ReadCase{"DeeperLookalikesIgnored", "01",
                 R"({"a":{"homePositions":5},"homePositions":[{"x":1,"y":2,"p":{"x":"no","y":[]}}],"b":[[{"x":"q"}]]})",
                 {1, 2}, ""},
        ReadCase{"KeyOnlyDeeper", "01", R"({"wrap":{"homePositions":[]},"list":[{"homePositions":[]}]})", {},
                 R"(no "homePositions" key)"},
        ReadCase{"CoordinatesOnlyDeeper", "MovableBoardPositions", R"({"movablePositions":[{"x":0,"y":0},{"p":{"x":1,"y":2}}]})",
                 {}, R"(entry 1 of "movablePositions" is not a point with numbers x and y)"},
        ReadCase{"CoordinateHoldsContainer", "01", R"({"homePositions":[{"x":[1],"y":2},{"x":1,"y":{"v":2}}]})", {},
                 R"(entry 0 of "homePositions" is not a point with numbers x and y)"},
        ReadCase{"ArrayOfArrays", "MovableBoardPositions", R"({"movablePositions":[[{"x":1,"y":2}]]})", {},
                 R"(entry 0 of "movablePositions" is not a point with numbers x and y)"},
        ReadCase{"EscapedKeys", "01", R"({"home\u0050ositions":[{"\u0078":1,"y":2}]})", {1, 2}, ""},
        ReadCase{"DeepNestingAfterRecord", "1",
                 R"({"movablePositionIndex":[5,6],"deep":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[{}]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
                 {5, 6}, ""},
        ReadCase{"EmptyArray", "1", R"({"movablePositionIndex":[]})", {}, ""},
        ReadCase{"ByteOrderMark", "1", "\xEF\xBB\xBF{\"movablePositionIndex\":[4]}", {4}, ""},
        // Numbers at the edges of what a record holds, rounded as the tree reading rounds them.
        ReadCase{"Int32Limits", "1", R"({"movablePositionIndex":[2147483647,-2147483648,-0]})", {2147483647, -2147483648.0, 0}, ""},
        ReadCase{"PastInt32Max", "1", R"({"movablePositionIndex":[2147483647,2147483648]})", {},
                 R"(entry 1 of "movablePositionIndex" is not a 32-bit integer)"},
        ReadCase{"PastInt32Min", "1", R"({"movablePositionIndex":[-2147483649]})", {},
                 R"(entry 0 of "movablePositionIndex" is not a 32-bit integer)"},
        ReadCase{"PastInt64IsNoInteger", "1", R"({"movablePositionIndex":[99999999999999999999]})", {},
                 R"(entry 0 of "movablePositionIndex" is not a 32-bit integer)"},
        ReadCase{"FirstBadEntryNamed", "1", R"({"movablePositionIndex":[0,2.0,"x",true]})", {},
                 R"(entry 1 of "movablePositionIndex" is not a 32-bit integer)"},
        ReadCase{"FloatLimits", "01", R"({"homePositions":[{"x":3.4028234663852886e38,"y":-3.4028234663852886e38},{"x":1e-400,"y":0}]})",
                 {kFloatMax, -kFloatMax, 0, 0}, ""},
        ReadCase{"PastFloatMax", "01", R"({"homePositions":[{"x":0,"y":3.4028235e38}]})", {},
                 R"(entry 0 of "homePositions" is not a point with numbers x and y)"},
        // Decimals go through double before float; integers go to float directly.
        ReadCase{"CoordinateRounding", "01",
                 R"({"homePositions":[{"x":1.0000000596046447753906251,"y":1152921573326323713},{"x":18446744073709551615,"y":-9223372036854775808}]})",
                 {1, 1152921642045800448.0, 18446744073709551616.0, -9223372036854775808.0}, ""},
        // The whole text must be JSON before its shape matters.
        ReadCase{"Missing", "01", nullptr, {}, "missing"},
        ReadCase{"TrailingValue", "01", R"({"homePositions":[{"x":1,"y":2}]} {})", {}, "not well-formed JSON"},
        ReadCase{"TrailingComma", "01", R"({"homePositions":[{"x":1,"y":2}],})", {}, "not well-formed JSON"},
        // A number beyond double range anywhere refuses the file, named as what it is.
        ReadCase{"LaterOverflow", "01", R"({"homePositions":[{"x":1,"y":2}],"z":1e400})", {},
                 "a number beyond the range of a double: 1e400"},
        ReadCase{"NegativeOverflowInEntry", "1", R"({"movablePositionIndex":[-2e308]})", {},
                 "a number beyond the range of a double: -2e308"},
        // A NUL byte does not end the text: what follows it counts, and the text is refused.
        ReadCase{"TextAfterNul", "1", "{\"movablePositionIndex\":[1]}\0{\"x\":1}", {},
                 "not well-formed JSON: a NUL byte at byte 28", 36},
        ReadCase{"LaterBadText", "1", "{\"movablePositionIndex\":[1],\"n\":\"\xff\"}", {}, "not well-formed JSON"},
        ReadCase{"Comment", "1", "{\"movablePositionIndex\":[1]} // end", {}, "not well-formed JSON"},
        ReadCase{"BrokenAfterWrongShape", "1", R"({"other":1} x)", {}, "not well-formed JSON"},
        ReadCase{"TopLevelText", "1", R"("movablePositionIndex")", {}, "not a JSON object"},
        ReadCase{"TopLevelArray", "01", R"([{"homePositions":[]}])", {}, "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.label); });

// Deep nesting is refused with its reason before anything is built, however deep it goes.
TEST(PositionLoader, RefusesHalfAMillionLevelsOfNestingWithItsReason) {
    // Arrays and objects are both tried, since each is a way to nest. The closing text matches the
    // opening one, so the document is balanced and its depth is the one thing wrong with it.
    const std::pair<std::string, std::string> levels[] = {{"[", "]"}, {R"({"a":)", "}"}};
    for (const auto& [open, close] : levels) {
        SCOPED_TRACE(open);
        std::string deep;
        for (int i = 0; i < 500'000; ++i) deep += open;
        // The innermost value. Without it the object form would end in a key that has no value and
        // would be malformed for another reason.
        deep += "0";
        for (int i = 0; i < 500'000; ++i) deep += close;
        engine::MemoryResources res;
        // The path comes first and is readable by itself, so the refusal shows that the text after
        // the record counts as well. A reader that recursed once per level could run out of stack
        // here.
        res.texts["PositionsData/1"] = R"({"movablePositionIndex":[7],"deep":)" + deep + "}";
        engine::LogCapture log;
        EXPECT_FALSE(LoadPlayerPath(res, "1"));
        EXPECT_TRUE(log.Contains("not well-formed JSON: nested deeper than 64 levels")) << ::testing::PrintToString(log.Lines());
    }
}

TEST(PositionChecks, RecordsThatParseButCannotBePlayedAreNamed) {
    HomePositionsOnBoard home;
    // Sizes 0 to 4. An empty string means no problem, so 0 to 3 spots give the message and 4 is
    // the first size that passes.
    for (int k = 0; k < 5; ++k) {
        home.homePositions.resize(k);
        EXPECT_EQ(HomePositionsProblem(home), k < 4 ? "has fewer than 4 home spots" : "") << k;
    }
    home.homePositions.resize(9);  // more spots than pieces: the first four are used
    EXPECT_EQ(HomePositionsProblem(home), "");

    const auto shipped = tools::MakePositionData().paths[0];
    // The unchanged path passes with 76 cells. This is the baseline for the cases below, each of
    // which alters one thing about it.
    EXPECT_EQ(PlayerPathProblem(shipped, 76), "");
    struct Case {
        const char* what;
        std::vector<int> entries;
        std::size_t cells;
    };
    // Returns a copy of the shipped entries with one replaced, so the length stays at 57 and the
    // value is the only fault. The shipped path itself is not changed.
    auto with = [&](int at, int value) {
        auto e = shipped.movablePositionIndex;
        e[at] = value;
        return e;
    };
    auto longer = shipped.movablePositionIndex;
    longer.push_back(0);
    // Valid cells run from 0 to cells - 1, so with 76 cells an entry of 76 is one too far. The
    // last case leaves the path alone and lowers the cell count to 57: the path has 57 entries,
    // but some of them point at higher cells. Wrong length and wrong cell share one message.
    for (const Case& c : {Case{"56 entries", {shipped.movablePositionIndex.begin(), shipped.movablePositionIndex.end() - 1}, 76},
                          Case{"58 entries", longer, 76}, Case{"three entries", {0, 1, 2}, 76},
                          Case{"a negative cell", with(20, -1), 76}, Case{"a cell past the end", with(56, 76), 76},
                          Case{"fewer cells than the path uses", shipped.movablePositionIndex, 57}}) {
        EXPECT_EQ(PlayerPathProblem(PlayerPath{c.entries}, c.cells), "is not a path of 57 board cells") << c.what;
    }
}

TEST(PositionWriter, WritesCompactJsonInKeyOrderThatReadsBackExactly) {
    const auto data = tools::MakePositionData();
    const std::string home = tools::ToPositionJson(data.homes[0]);
    // Fixes the key order, x before y, and the short form of the numbers. Printing the nearest
    // float to -1.89 in full would give about -1.8899999857.
    EXPECT_EQ(home.rfind(R"({"homePositions":[{"x":-1.89,"y":-1.35},)", 0), 0u) << home;
    // Searches the whole text, not just its start, for a space, newline or tab.
    EXPECT_EQ(home.find_first_of(" \n\t"), std::string::npos);

    engine::MemoryResources res;
    res.texts["PositionsData/MovableBoardPositions"] = tools::ToPositionJson(data.movable);
    res.texts["PositionsData/1"] = tools::ToPositionJson(data.paths[0]);
    // Written text goes back through the game's own loaders and is compared exactly, so a
    // coordinate printed with too few digits would fail.
    EXPECT_EQ(Points(LoadMovablePositions(res, kMovableBoardPositions)->movablePositions),
              Points(data.movable.movablePositions));
    EXPECT_EQ(LoadPlayerPath(res, "1")->movablePositionIndex, data.paths[0].movablePositionIndex);
}

TEST(PositionTool, MakesTheShippedFiles) {
    const app::Command* tool = app::FindCommand("tool");
    ASSERT_NE(tool, nullptr);
    // The process id keeps test runs at the same time from writing into each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("ludo_positions_" + std::to_string(::getpid()));
    ASSERT_EQ(tool->run({"make-positions", "--out", dir.string()}), 0);
    // Both stores are rooted at the folder that holds the files, so the names below go without the
    // PositionsData/ prefix used elsewhere.
    engine::FolderResources made(dir), shipped(std::filesystem::path(LUDO_SOURCE_DIR) / "PositionsData");
    std::vector<std::string> names{kMovableBoardPositions};
    for (int c = 1; c <= 4; ++c) names.insert(names.end(), {HomeResourceName(c), PathResourceName(c)});
    for (const auto& name : names) {
        // Checked first because two missing resources would compare equal as empty optionals.
        ASSERT_TRUE(made.Text(name)) << name;
        // Compares the text itself, not the parsed records, so a change in spacing or number
        // format counts. After a change to the generated data the shipped files have to be made
        // again with make-positions.
        EXPECT_EQ(made.Text(name), shipped.Text(name)) << name << " differs from a fresh make-positions";
    }
    // Without --out the tool has to fail and not pick a folder by itself.
    EXPECT_NE(tool->run({"make-positions"}), 0);
    EXPECT_NE(tool->run({"no-such-tool"}), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ludo
