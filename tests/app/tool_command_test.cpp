// `ludo tool ...` as the command line runs it: the list of tools, each tool's help, and the refusals
// that stop a tool before it opens anything.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fresh_folder.hpp"
#include "app/commands.hpp"
#include "app/tools.hpp"
#include "engine/devices.hpp"
#include "run_command.hpp"

namespace ludo::app {
namespace {

namespace fs = std::filesystem;

using Ran = test::CommandRun;

// Passes args as the words that follow `ludo tool`. The result holds the exit status and the text
// of both output streams, so a test can check which stream a message went to.
Ran RunTool(const std::vector<std::string>& args) { return test::RunCommand("tool", args); }

// Splits on newlines. A newline at the very end adds no empty line, so "a\nb\n" gives 2 lines and
// an empty text gives 0, while a blank line in the middle still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ToolCommand, HelpListsEveryToolOnOneLineEach) {
    const Ran ran = RunTool({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    const auto lines = Lines(ran.out);
    const auto tools = Tools();
    // Fatal on a mismatch, because the loop below reads lines[i + 1] for each tool.
    ASSERT_EQ(lines.size(), tools.size() + 1) << ran.out;  // a usage line, then one per tool
    for (const char* name : {"grid", "tween-bench", "positions", "make-positions", "path-check"})
        EXPECT_TRUE(std::any_of(tools.begin(), tools.end(), [&](const Tool& t) { return t.name == name; })) << name;
    // Tool i must stand on line i + 1, so the list has to keep the order of Tools().
    for (size_t i = 0; i < tools.size(); ++i) {
        // rfind with position 0 can match at the start of the line alone, which makes it a
        // starts-with test. The space after the name stops a longer name with the same beginning
        // from passing.
        EXPECT_EQ(lines[i + 1].rfind("  " + tools[i].name + " ", 0), 0u) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find(tools[i].summary), std::string::npos) << lines[i + 1];
        EXPECT_EQ(tools[i].summary.find('\n'), std::string::npos) << tools[i].name;
    }
    // Without a tool name the list goes to stderr as a usage error.
    const Ran bare = RunTool({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(Lines(bare.err).size(), tools.size() + 1);
}

TEST(ToolCommand, EachToolHasItsOwnHelp) {
    for (const Tool& t : Tools()) {
        const Ran ran = RunTool({t.name, "--help"});
        EXPECT_EQ(ran.status, 0) << t.name;
        EXPECT_EQ(ran.out.rfind("usage: ludo tool " + t.name, 0), 0u) << ran.out;
    }
    // The recorder says what it does with fewer than four home spots.
    EXPECT_NE(RunTool({"positions", "--help"}).out.find("with fewer or more the file is not written"), std::string::npos);
}

// A folder with the shipped position data in PositionsData/, as a designer's project holds it.
class PositionsToolTest : public testing::Test {
protected:
    // The root is checked before the copy because an empty one would make the target the relative
    // path PositionsData, in whatever folder the tests run from.
    void SetUp() override {
        root = test::FreshFolder("tool");
        ASSERT_FALSE(root.empty());
        fs::copy(fs::path(LUDO_SOURCE_DIR) / "PositionsData", root / "PositionsData");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Dir() const { return (root / "PositionsData").string(); }
    // Takes the name without its extension and replaces a file that is already there. The stream
    // is a temporary, so the file is flushed and closed before the next statement runs a tool on
    // it.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / "PositionsData" / (name + ".json"), std::ios::binary) << text;
    }
    // Snapshot of the whole folder as one string, with each entry's relative path and contents. A
    // changed byte, a new file or a removed one makes two snapshots differ.
    std::string Listing() const {
        std::string names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names += e.path().lexically_relative(root).string() + "=" +
                     engine::ReadWholeFile(e.path()).value_or("") + "\n";
        return names;
    }
    fs::path root;
};

TEST_F(PositionsToolTest, RefusalsStopWithOneLineAndWriteNothing) {
    // Three damaged files, one per kind of refusal: 09 has three spots, 8 has a path of three
    // entries, and 07 leaves its array and outer object open. They are written before the snapshot
    // is taken, so they don't count as changes.
    Write("09", R"({"homePositions":[{"x":0,"y":0},{"x":1,"y":0},{"x":2,"y":0}]})");
    Write("8", R"({"movablePositionIndex":[0,1,2]})");
    Write("07", R"({"homePositions":[{"x":0,"y":0})");
    const std::string before = Listing();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::string dir = Dir();
    // Status 1 is for data or folders that fail on disk, status 2 for a mistake in the command
    // line itself. `record-home 09` gives 2 although 09.json exists, because the name is refused
    // whatever the folder holds. `says` need only be a part of the message.
    const Case cases[] = {
        {{"show-home", "05", "--dir", dir}, 1, dir + "/05.json: missing"},
        {{"show-home", "09", "--dir", dir}, 1, dir + "/09.json has fewer than 4 home spots"},
        {{"show-home", "07", "--dir", dir}, 1, dir + "/07.json: not well-formed JSON"},
        {{"show-path", "8", "--dir", dir}, 1, dir + "/8.json is not a path of 57 board cells"},
        {{"show-path", "9", "--dir", dir}, 1, dir + "/9.json: missing"},
        {{"show-cells", "--dir", (root / "nowhere").string()}, 1, "the folder " + (root / "nowhere").string() + " does not exist"},
        {{"record-home", "01", "--dir", (root / "nowhere").string()}, 1, "does not exist"},
        {{"record-home", "09", "--dir", dir}, 2, "record-home writes the home-spot files 01 to 04, not \"09\""},
        {{"show-home", "../01", "--dir", dir}, 2, "is not a file name"},
        {{"show-home"}, 2, "show-home needs a NAME"},
        {{"show-home", "01", "--frob"}, 2, "unknown option --frob"},
        {{"show-home", "01", "--dir"}, 2, "--dir needs a value"},
        {{"paint"}, 2, "unknown operation \"paint\""},
        {{}, 2, "needs show-home NAME"},
    };
    // The empty args case runs plain `tool positions`, with no operation at all.
    for (const Case& c : cases) {
        std::vector<std::string> args{"positions"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = RunTool(args);
        SCOPED_TRACE(ran.err);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_NE(ran.err.find(c.says), std::string::npos);
        EXPECT_EQ(Lines(ran.err).size(), 1u);
        EXPECT_EQ(ran.out, "");
    }
    // Compared once after all the cases, so a write by any of them, `record-home` included, fails
    // here.
    EXPECT_EQ(Listing(), before);
}

TEST(ToolCommand, BadOptionsNameTheOptionAndTheValue) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each refusal is a usage error with status 2. The message has to quote the value as it was
    // typed, such as "-3", and the unknown-ease message must go on to list the eases that exist.
    const Case cases[] = {
        {{"grid", "--size", "0"}, "--size needs a whole number from 1 to 41, not \"0\""},
        {{"grid", "--size", "-3"}, "not \"-3\""},
        {{"grid", "--theme", "neon"}, "--theme needs bright or dark, not \"neon\""},
        {{"grid", "--script"}, "--script needs a value"},
        {{"tween-bench", "--ease", "Wobble"}, "no ease named \"Wobble\"; the eases are Linear, InQuad,"},
        {{"tween-bench", "--speed", "2"}, "unknown option --speed"},
        {{"path-check", "--corner", "2"}, "unknown option --corner"},
        {{"no-such-tool"}, "unknown tool \"no-such-tool\""},
    };
    for (const Case& c : cases) {
        const Ran ran = RunTool(c.args);
        EXPECT_EQ(ran.status, 2) << c.args[0];
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    }
    // Every ease's name is in the list of the refusal.
    const Ran ran = RunTool({"tween-bench", "--ease", "x"});
    for (const char* name : {"OutCirc", "InOutElastic", "Spring", "Shake", "Punch"})
        EXPECT_NE(ran.err.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace ludo::app
