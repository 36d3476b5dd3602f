/*
 * Runs the atomic file writers against a real folder and compares the target before and after
 * writes that succeed, fail, are abandoned or meet links and other special files. A streaming
 * writer gathers its text in a randomly named temporary file beside the target, and Commit puts it
 * in the target's place, so a listing of the folder shows any leftovers. Failures are read from
 * the error text or from the captured log. The last test stands apart and checks which folders are
 * chosen when HOME is of no use.
 */
#include "engine/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/files_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test::FileSizeLimit;
using test::ScopedEnv;
using test::WriteText;

class SafeFileTest : public test::FilesTest {};

TEST_F(SafeFileTest, LinksPlantedWhereTheTemporaryFileCouldBeAreNeverWrittenThrough) {
    // Links at every name a predictable writer would take: the writer must use none of them.
    WriteText(dir / "victim", "precious");
    // Covers names built from the process id and a counter as well as from a counter alone. The
    // writer runs in this same process, so getpid() gives the id it would use.
    for (int n = 0; n < 64; ++n) {
        fs::create_symlink(dir / "victim", dir / ("prefs.json.tmp" + std::to_string(::getpid()) + "." + std::to_string(n)));
        fs::create_symlink(dir / "victim", dir / ("prefs.json.tmp" + std::to_string(n)));
    }
    fs::create_symlink(dir / "victim", dir / "prefs.json.tmp");
    {
        // The inner block destroys the preferences before the files are inspected, so work left to
        // the destructor would be covered too.
        FilePrefs prefs(dir / "prefs.json");
        for (int i = 0; i < 5; ++i) prefs.SetInt("sound", i);
    }
    std::ifstream in(dir / "victim");
    std::string victim((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(victim, "precious");
    // symlink_status does not follow links, so a link left at the target would fail here even
    // though it leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "prefs.json")));
    // A second object has to read the value back from disk. 4 is the last value of the loop, and
    // -1 would mean that the key is absent.
    EXPECT_EQ(FilePrefs(dir / "prefs.json").GetInt("sound", -1), 4);
    // The preferences are the user's own.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "prefs.json").c_str(), &st), 0);
    // The mask picks the bits of group and others: 0600 leaves 0, while 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SafeFileTest, ATargetThatIsNotAPlainFileIsRefusedWithTheReason) {
    WriteText(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "link.json");
    fs::create_directory(dir / "folder.json");
    // Opening a pipe for writing normally blocks until a reader comes, so a writer that opened
    // this target without looking could hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    WriteText(dir / "file", "x");
    struct Case {
        fs::path target;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "link.json", "link"},
        {dir / "folder.json", "Is a directory"},
        {dir / "pipe", "not a regular file"},
        {dir / "file" / "inside.json", "Not a directory"},
        {"", "no file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.target, "new", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // For the empty target this holds trivially, since an empty string is found in any text;
        // the reason check above does the work there.
        EXPECT_NE(error.find(c.target.string()), std::string::npos) << error;
        // "Success" is the system's text for error number 0, which would appear if a refusal with
        // no failed system call behind it were reported through errno.
        EXPECT_EQ(error.find("Success"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(ReadWholeFile(dir / "victim"), "precious");
    // The same five entries as before: no refusal left a temporary file or replaced a target.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"file", "folder.json", "link.json", "pipe", "victim"}));
    EXPECT_TRUE(logs.Lines().empty());  // the caller asked for the error text instead
}

TEST_F(SafeFileTest, AFolderInPlaceOfThePreferencesSaysSoOnce) {
    fs::create_directory(dir / "prefs.json");
    FilePrefs prefs(dir / "prefs.json");
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_TRUE(logs.Contains("it is a folder"));
    // Drops the line from loading, so that the count below covers only the failed save.
    logs.Clear();
    prefs.SetInt("sound", 0);
    // The stored 0 differs from the default of 1, so the answer comes from memory although nothing
    // could be saved.
    EXPECT_EQ(prefs.GetInt("sound", 1), 0);  // still holds for this run
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(logs.Lines()[0], "Could not replace " + (dir / "prefs.json").string() + ": Is a directory");
    EXPECT_TRUE(fs::is_directory(dir / "prefs.json"));
}

// A fault that every write of a folder meets (its pictures/ is a file, the folder is read-only, a
// save tried each turn) gives one line a run, then counts; the run's end says how often it came.
TEST_F(SafeFileTest, WritesThatFailForOneReasonInOneFolderLogOnceThenCount) {
    WriteText(dir / "pictures", "a file where the pictures' folder should be");
    fs::create_directory(dir / "full");
    struct Case {
        fs::path folder;
        int writes;
    };
    const Case cases[] = {{dir / "pictures", 219}, {dir / "full", 18}};
    for (const Case& c : cases) {
        // The text has 20 bytes, so a limit of 4 makes each write to "full" fail. Writes to
        // "pictures" need no limit, because their folder is a plain file.
        FileSizeLimit full(c.folder == dir / "full" ? 4 : RLIM_INFINITY);
        for (int i = 0; i < c.writes; ++i)
            EXPECT_FALSE(WriteFileAtomically(c.folder / ("picture" + std::to_string(i % 3)), "more than four bytes"));
    }
    // 237 failed writes over three file names per folder give just two lines. Repeats are matched
    // by folder and reason, not by file, so only the first file, picture0, is named.
    ASSERT_EQ(logs.Lines().size(), 2u) << ::testing::PrintToString(logs.Lines());
    EXPECT_TRUE(logs.Contains("Could not create the folder of " + (dir / "pictures" / "picture0").string()));
    EXPECT_TRUE(logs.Contains("Could not write " + (dir / "full" / "picture0").string()));
    logs.Clear();
    LogRepeatCounts();
    ASSERT_EQ(logs.Lines().size(), 2u) << ::testing::PrintToString(logs.Lines());
    // A plain file where a folder is needed can be reported either as a name already taken or as
    // something that is no folder, so both wordings pass.
    EXPECT_TRUE(logs.Contains(dir.string() + "/pictures: Not a directory: 219 times in all this run") ||
                logs.Contains(dir.string() + "/pictures: File exists: 219 times in all this run"))
        << ::testing::PrintToString(logs.Lines());
    EXPECT_TRUE(logs.Contains("/full: File too large: 18 times in all this run")) << ::testing::PrintToString(logs.Lines());
}

TEST_F(SafeFileTest, AStreamAppearsWholeAtCommitAndNotBefore) {
    WriteText(dir / "trace.txt", "old");
    std::string expected;
    {
        SafeFileWriter out(dir / "trace.txt");
        ASSERT_TRUE(out.Ok()) << out.Error();
        // The lines come to 208,890 bytes, so the result does not rest on a text small enough to
        // fit in a little buffer.
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "roll " + std::to_string(i) + "\n";
            expected += line;
            ASSERT_TRUE(out.Write(line));
        }
        // A reader that opens the target before Commit still gets the old contents in full.
        EXPECT_EQ(ReadWholeFile(dir / "trace.txt"), "old");
        EXPECT_EQ(Listing().size(), 2u);  // the target and one temporary file
        EXPECT_TRUE(out.Commit()) << out.Error();
    }
    EXPECT_EQ(ReadWholeFile(dir / "trace.txt"), expected);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"trace.txt"}));
}

TEST_F(SafeFileTest, AnAbandonedStreamLeavesTheOldFileAndNothingElse) {
    WriteText(dir / "trace.txt", "old");
    {
        // The block ends without a Commit, so the destructor alone has to drop the temporary file.
        // The second writer below does the same through Abandon, after which Write returns false.
        SafeFileWriter out(dir / "trace.txt");
        out.Write("half of it");
    }
    SafeFileWriter other(dir / "trace.txt");
    other.Write("also dropped");
    other.Abandon();
    EXPECT_FALSE(other.Write("more"));
    EXPECT_EQ(ReadWholeFile(dir / "trace.txt"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"trace.txt"}));
}

TEST_F(SafeFileTest, AnIncompleteWriteIsAnErrorWithTheSystemsReason) {
    WriteText(dir / "trace.txt", "old");
    std::string error;
    {
        FileSizeLimit full(1000);
        SafeFileWriter out(dir / "trace.txt");
        bool wrote = true;
        // Each line has 20 bytes, so 50 of them reach the limit of 1000. With buffering a later
        // Write may be the first to report it, hence the loop until one fails.
        for (int i = 0; i < 20000 && wrote; ++i) wrote = out.Write("a line of the trace\n");
        EXPECT_FALSE(out.Commit());
        // Copied out because the writer is gone after this block. The exact text is compared
        // below, so the failed Commit must not have replaced the first reason.
        error = out.Error();
        // A short one-shot write fails at the flush when the disk is full.
        std::string small;
        EXPECT_FALSE(WriteFileAtomically(dir / "small.txt", std::string(5000, 'x'), &small));
        EXPECT_NE(small.find("File too large"), std::string::npos) << small;
    }
    EXPECT_EQ(error, "Could not write " + (dir / "trace.txt").string() + ": File too large");
    EXPECT_EQ(ReadWholeFile(dir / "trace.txt"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"trace.txt"}));
}

TEST_F(SafeFileTest, EachWriteTakesItsOwnRandomTemporaryName) {
    std::set<std::string> names;
    std::vector<std::unique_ptr<SafeFileWriter>> open;
    // All 20 writers stay open on the same target at once, so a shared temporary name would show
    // up as fewer than 20 entries.
    for (int i = 0; i < 20; ++i) open.push_back(std::make_unique<SafeFileWriter>(dir / "x.json"));
    for (const auto& n : Listing()) {
        EXPECT_TRUE(IsOurTemporaryName(n)) << n;
        EXPECT_EQ(n.rfind(".x.json.ludo-tmp-", 0), 0u) << n;
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 20u);
    // Each commit replaces the file of the one before it, so 20 temporary files end as a single
    // target.
    for (auto& w : open) EXPECT_TRUE(w->Commit()) << w->Error();
    EXPECT_EQ(Listing(), (std::vector<std::string>{"x.json"}));
    // Refused in turn: the target itself, no digits, too few digits, no leading dot, capital hex
    // digits and a different suffix.
    for (const std::string name : {"x.json", ".x.json.ludo-tmp-", ".x.json.ludo-tmp-0123", "x.json.ludo-tmp-0123456789abcdef",
                                   ".x.json.ludo-tmp-0123456789ABCDEF", ".x.json.tmp123.0"})
        EXPECT_FALSE(IsOurTemporaryName(name)) << name;
}

TEST_F(SafeFileTest, StaleTemporaryFilesOfOursGoWhenTheFolderOpens) {
    const std::string stale = ".games.json.ludo-tmp-00000000000000aa", fresh = ".games.json.ludo-tmp-00000000000000bb",
                      planted = ".prefs.json.ludo-tmp-00000000000000cc";
    WriteText(dir / stale, "killed half-way");
    // Only age separates this file from the fresh one, which may belong to a copy of the game that
    // is still running.
    fs::last_write_time(dir / stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    WriteText(dir / fresh, "another copy of the game is writing this");
    WriteText(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / planted);
    WriteText(dir / "notes.ludo-tmp-x", "not ours");
    FolderStorage storage(dir);
    // The planted link is gone although it was made just now, and its target is untouched: the
    // link itself is removed, not followed. The notes file stays because its name does not fit the
    // pattern.
    EXPECT_EQ(Listing(), (std::vector<std::string>{fresh, "notes.ludo-tmp-x", "victim"}));
    EXPECT_EQ(ReadWholeFile(dir / "victim"), "precious");
    // With an age limit of 0 the fresh file goes as well, and it is the only match left to count.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir, 0), 1);
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir / "missing"), 0);
}

TEST(AppPathsHomeTest, WithoutHomeTheAccountsHomeIsUsedNeverASharedFolder) {
    const fs::path account = AppPaths::AccountHome();
    ASSERT_FALSE(account.empty());
    ScopedEnv env;
    // These three are cleared so that the result depends on HOME alone.
    env.Set("LUDO_HOME", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile. An empty or relative HOME counts for as little as an unset one.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        // HOME is set three times, but ScopedEnv saves a key only on its first Set, so the
        // original value is what comes back.
        env.Set("HOME", home);
        const AppPaths p = AppPaths::FromEnvironment();
        EXPECT_EQ(p.configDir, account / ".config" / "ludo");
        EXPECT_EQ(p.dataDir, account / ".local" / "share" / "ludo");
    }
}

}  // namespace
}  // namespace engine
