/*
 * Exercises the engine's device layer against real files, environment variables and threads:
 * preferences, storage, data folders, random numbers, the main-thread queue, links, records and
 * audio. The file tests share a fixture that gives them a folder, dir, and the captured log, logs.
 * They typically put a file in place, build the object under test, and then check the values it
 * returns, the log lines and what is left on disk. Loops over several cases clear the log first
 * where they count its lines. Persistence is checked by building a second object on the same path,
 * and failures must yield defaults or an empty result, not stop the game.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "engine/files_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test::FileSizeLimit;
using test::ObeyFileModes;
using test::ScopedEnv;
using test::FilesTest;
using test::WriteText;

// ---- Preferences -----------------------------------------------------------------------------

TEST_F(FilesTest, PrefsSurviveARestart) {
    {
        // Neither the config folder nor the file needs to exist yet: the first change has to
        // create both.
        FilePrefs prefs(dir / "config" / "prefs.json");
        EXPECT_FALSE(prefs.HasKey("sound"));
        EXPECT_EQ(prefs.GetInt("sound", 1), 1);
        prefs.SetInt("sound", 0);
        prefs.SetInt("launches", 3);
    }
    FilePrefs again(dir / "config" / "prefs.json");
    EXPECT_EQ(again.GetInt("sound", 1), 0);
    EXPECT_EQ(again.GetInt("launches", 0), 3);
    EXPECT_TRUE(logs.Lines().empty());  // a first run without a file is normal
}

TEST_F(FilesTest, ACorruptPrefsFileGivesDefaultsAndOneLogLine) {
    // A cut-off object, JSON that is no object, raw bytes, an empty file, and an object followed
    // by a zero byte and more text. The explicit length 24 (12 + 1 + 11) keeps that tail; without
    // it the string would end at the zero byte and be a valid file.
    for (const std::string& text : {std::string("{\"sound\": 0"), std::string("[1, 2]"), std::string("\x01\x02garbage"),
                                   std::string(""), std::string("{\"sound\": 0}\0{\"more\": 1}", 24)}) {
        SCOPED_TRACE(text);
        logs.Clear();
        WriteText(dir / "prefs.json", text);
        FilePrefs prefs(dir / "prefs.json");
        EXPECT_FALSE(prefs.HasKey("sound"));
        EXPECT_EQ(prefs.GetInt("sound", 1), 1);
        // One line for the file, however many keys are asked for afterwards.
        EXPECT_EQ(logs.Lines().size(), 1u);
        EXPECT_TRUE(logs.Contains("prefs.json"));
    }
}

TEST_F(FilesTest, PrefsReadOnlyIntegersAndKeepEverythingElseThroughARewrite) {
    const std::string text =
        R"({"sound": 0, "name": "x", "volume": 0.5, "big": 12345678901, "list": [1, {"a": null}], "flag": true,)"
        R"( "future_key": 7})";
    WriteText(dir / "prefs.json", text);
    {
        FilePrefs prefs(dir / "prefs.json");
        EXPECT_EQ(prefs.GetInt("sound", 1), 0);
        EXPECT_EQ(prefs.GetInt("future_key", 0), 7);
        // HasKey answers for integers that fit an int only: 12345678901 is too big for 32 bits,
        // and true and 0.5 are no integers.
        for (const char* key : {"name", "volume", "big", "list", "flag"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
        prefs.SetInt("sound", 1);
        prefs.SetInt("name", 3);  // the game's own value replaces what stood under its key
    }
    // Compares parsed values, so the order of keys and the spacing of the rewritten file do not
    // matter.
    auto expected = nlohmann::json::parse(text);
    expected["sound"] = 1;
    expected["name"] = 3;
    EXPECT_EQ(nlohmann::json::parse(*ReadWholeFile(dir / "prefs.json")), expected);
    EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(FilesTest, AnOversizedPrefsFileIsIgnoredWithOneLogLine) {
    std::string text = R"({"sound": 0, "pad": ")";
    // The padding alone is kMaxBytes long, so the JSON around it takes the file over the limit.
    // The text is otherwise valid, which leaves size as the only reason to refuse it.
    text += std::string(FilePrefs::kMaxBytes, 'x') + "\"}";
    WriteText(dir / "prefs.json", text);
    FilePrefs prefs(dir / "prefs.json");
    EXPECT_FALSE(prefs.HasKey("sound"));
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_TRUE(logs.Contains("more than preferences ever take"));
}

// What the game does not know is kept only when small and shallow, as it was written, so that
// changing a preference never writes more than was read and the game's own entries.
TEST_F(FilesTest, PrefsKeepTextsAsJsonStringsBesideTheIntegers) {
    WriteText(dir / "prefs.json", R"({"sound": 0, "seatName1": "Bo\"b", "list": [1], "seatName2": 5, "other": "x"})");
    {
        FilePrefs prefs(dir / "prefs.json");
        EXPECT_EQ(prefs.GetText("seatName1", "-"), "Bo\"b");
        // A value of another kind gives the fallback just as a missing key does, and none of these
        // lookups logs anything.
        EXPECT_EQ(prefs.GetText("list", "-"), "-");       // not a text
        EXPECT_EQ(prefs.GetText("seatName2", "-"), "-");  // an integer
        EXPECT_EQ(prefs.GetText("missing", "-"), "-");
        prefs.SetText("seatName0", "Ann \xFF");  // bytes that are no UTF-8 are written replaced
        prefs.SetText("seatName2", "Gus");         // a text replaces the integer under its key
    }
    FilePrefs again(dir / "prefs.json");
    EXPECT_EQ(again.GetInt("sound", 1), 0);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character that stands in for the
    // invalid byte.
    EXPECT_EQ(again.GetText("seatName0", ""), "Ann \xEF\xBF\xBD");
    EXPECT_EQ(again.GetText("seatName2", ""), "Gus");
    EXPECT_FALSE(again.HasKey("seatName2"));  // no integer there any more
    EXPECT_EQ(again.GetText("other", ""), "x");
    EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(FilesTest, ARewriteKeepsSmallUnknownValuesAsWrittenAndNeverGrowsTheFile) {
    // Brackets nested to the given depth: 3 gives [[[]]].
    auto nested = [](int levels) { return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']'); };
    std::string manyEntries = "{";
    for (int i = 0; i < 2000; ++i) manyEntries += "\"k" + std::to_string(i) + "\":[],";
    manyEntries += "\"sound\":1}";
    // Numbers in a form that grows when parsed and printed again: 1e5 would come back as 100000.0,
    // eight characters for three. Only copying the original text keeps the file from growing.
    std::string numbers = "[1e5";
    while (numbers.size() < 4000) numbers += ",1e5";
    numbers += "]";
    struct Case {
        const char* name;
        std::string text;
        bool read;              // the file is read (else the defaults hold)
        const char* kept;       // a key whose value must come back as written, or ""
        const char* dropped;    // a key that must be left out, or ""
    };
    // Two depth limits are at work. Nesting beyond 64 levels makes the whole file unread, while a
    // value just past kMaxKeptValueDepth is dropped alone and the rest is still read. The long
    // string is over its limit because its quotes add two bytes to kMaxKeptValueBytes.
    const Case cases[] = {
        {"nested 20,000 deep", R"({"sound":1,"x":)" + nested(20000) + "}", false, "", ""},
        {"nested 100,000 deep", R"({"sound":1,"x":)" + nested(100000) + "}", false, "", ""},
        {"nested as deep as kept", R"({"sound":1,"x":)" + nested(FilePrefs::kMaxKeptValueDepth) + "}", true, "x", ""},
        {"nested deeper than kept", R"({"sound":1,"x":)" + nested(FilePrefs::kMaxKeptValueDepth + 1) + "}", true, "", "x"},
        {"a long string", R"({"sound":1,"x":")" + std::string(FilePrefs::kMaxKeptValueBytes, 'a') + "\"}", true, "", "x"},
        {"numbers written short", R"({"sound":1,"x":)" + numbers + "}", true, "x", ""},
        {"many entries on one line", manyEntries, true, "k1999", ""},
    };
    const std::string ownLine = "  \"sound\": 0,\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        WriteText(dir / "prefs.json", c.text);
        FilePrefs prefs(dir / "prefs.json");
        // The fallback 7 differs from the stored 1, so the result shows whether the file was read.
        EXPECT_EQ(prefs.GetInt("sound", 7), c.read ? 1 : 7);
        // One line when the file is refused or a value is left out, and none when everything is
        // kept.
        EXPECT_EQ(logs.Lines().size(), c.read && !*c.dropped ? 0u : 1u);
        if (!c.read) {
            EXPECT_TRUE(logs.Contains("nested deeper than 64 levels"));
        }
        prefs.SetInt("sound", 0);
        const std::string written = ReadWholeFile(dir / "prefs.json").value_or("");
        // Room for the game's own entry, 14 bytes, and 4 more for the braces and line ends.
        // Putting each of the 2000 entries on a line of its own would add at least 2000 bytes and
        // fail here.
        EXPECT_LE(written.size(), c.text.size() + ownLine.size() + 4);
        const auto back = nlohmann::json::parse(written);
        EXPECT_EQ(back.at("sound"), 0);
        // Tests the first character, so an empty key skips the check.
        if (*c.kept) {
            EXPECT_EQ(back.at(c.kept), nlohmann::json::parse(c.text).at(c.kept));
        }
        if (*c.dropped) {
            EXPECT_FALSE(back.contains(c.dropped));
        }
    }
}

TEST_F(FilesTest, AnUnreadablePrefsFileIsLeftAsItIsAndTheDefaultsHoldForTheRun) {
    const std::string text = R"({"sound": 0, "future_key": "kept"})";
    WriteText(dir / "prefs.json", text);
    fs::permissions(dir / "prefs.json", fs::perms::none);
    {
        // A process running as root can read a file whatever its mode, so the test needs the modes
        // to bind while the preferences are in use. The block ends before the mode is restored and
        // the file compared.
        ObeyFileModes asAUser;
        FilePrefs prefs(dir / "prefs.json");
        EXPECT_EQ(prefs.GetInt("sound", 1), 1);
        // Must not reach the disk: the file's contents were never seen, so a rewrite would lose
        // future_key.
        prefs.SetInt("sound", 1);
        prefs.SetInt("speed", 2);
        EXPECT_EQ(prefs.GetInt("speed", 1), 2);  // the run goes on with what it set
    }
    // A single line covers the failed read and both changes after it.
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_TRUE(logs.Contains("Permission denied")) << logs.Lines()[0];
    fs::permissions(dir / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadWholeFile(dir / "prefs.json"), text);
}

TEST_F(FilesTest, AnUnwritablePrefsFolderLogsAndKeepsTheValueForThisRun) {
    // A regular file where the folder should be makes creating the folder fail whatever rights the
    // process has.
    WriteText(dir / "blocker", "a file where a folder should be");
    FilePrefs prefs(dir / "blocker" / "prefs.json");
    prefs.SetInt("sound", 0);
    EXPECT_EQ(prefs.GetInt("sound", 1), 0);
    EXPECT_EQ(logs.Lines().size(), 1u);
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    FilePrefs prefs(dir / "prefs.json");
    prefs.SetInt("sound", 0);
    const auto before = ReadWholeFile(dir / "prefs.json");
    {
        FileSizeLimit full(16);
        // Each change rewrites the whole file, and even the shortest form with one more key,
        // {"sound":0,"key0":0}, takes 20 bytes, so no write fits under the limit of 16.
        for (int i = 0; i < 20; ++i) prefs.SetInt("key" + std::to_string(i), i);
    }
    EXPECT_EQ(ReadWholeFile(dir / "prefs.json"), before);
    // The exact listing shows that failed attempts clean up after themselves.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"prefs.json"}));
    EXPECT_FALSE(logs.Lines().empty());
    FilePrefs reread(dir / "prefs.json");
    EXPECT_EQ(reread.GetInt("sound", 1), 0);
}

TEST_F(FilesTest, WritesReplaceTheFileByRenameNotInPlace) {
    FolderStorage storage(dir);
    ASSERT_TRUE(storage.Write("cache.json", "old"));
    // Both names now share one file. Writing in place would change what old_link reads, while a
    // rename gives cache.json a new file and leaves the link on the old one.
    fs::create_hard_link(dir / "cache.json", dir / "old_link");
    ASSERT_TRUE(storage.Write("cache.json", "new"));
    EXPECT_EQ(storage.Read("cache.json"), "new");
    EXPECT_EQ(ReadWholeFile(dir / "old_link"), "old");  // the old file was never opened for writing
    EXPECT_EQ(Listing(), (std::vector<std::string>{"cache.json", "old_link"}));
}

// ---- Storage ---------------------------------------------------------------------------------

TEST_F(FilesTest, StorageReadsWritesAndCreatesItsFolder) {
    // Two folder levels are missing here. Looking for a file there is a normal miss without a log
    // line, and the first write creates both levels.
    FolderStorage storage(dir / "data" / "ludo");
    EXPECT_FALSE(storage.Exists("games.json"));
    EXPECT_EQ(storage.Read("games.json"), std::nullopt);
    EXPECT_TRUE(storage.Write("games.json", "[1]"));
    EXPECT_TRUE(storage.Exists("games.json"));
    EXPECT_EQ(storage.Read("games.json"), "[1]");
    EXPECT_TRUE(logs.Lines().empty());
    WriteText(dir / "blocker", "a file where a folder should be");
    FolderStorage blocked(dir / "blocker");
    EXPECT_FALSE(blocked.Write("games.json", "[1]"));
    EXPECT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(blocked.Read("games.json"), std::nullopt);
}

TEST_F(FilesTest, StorageRefusesUnsafeNames) {
    FolderStorage storage(dir / "store");
    ASSERT_TRUE(storage.Write("ok.json", "x"));
    // Parent steps, both kinds of slash, the empty and dot names, an absolute path, a space and a
    // line break. The good names further down show that dots, dashes and underscores inside a name
    // are fine.
    for (const std::string name : {"../x", "a/b", "", ".", "..", "/etc/passwd", "a\\b", "x y", "a\nb"}) {
        SCOPED_TRACE(name);
        logs.Clear();
        EXPECT_FALSE(FolderStorage::IsSafeName(name));
        EXPECT_FALSE(storage.Write(name, "evil"));
        // Counted before Read and Exists, so the line comes from IsSafeName or Write, not from
        // them.
        EXPECT_EQ(logs.Lines().size(), 1u);
        EXPECT_EQ(storage.Read(name), std::nullopt);
        EXPECT_FALSE(storage.Exists(name));
    }
    // Where ../x would have landed, seen from the store folder.
    EXPECT_FALSE(fs::exists(dir / "x"));
    for (const std::string name : {"icon_12.png", "remote-config.json", "a.b.c"})
        EXPECT_TRUE(FolderStorage::IsSafeName(name)) << name;
}

// ---- Paths -----------------------------------------------------------------------------------

TEST(AppPathsTest, LudoHomeMovesBothFolders) {
    ScopedEnv env;
    env.Set("LUDO_HOME", "/tmp/lh");
    // Set as well, to show that LUDO_HOME takes precedence over it.
    env.Set("XDG_CONFIG_HOME", "/x/config");
    const AppPaths p = AppPaths::FromEnvironment();
    EXPECT_EQ(p.configDir, fs::path("/tmp/lh/config"));
    EXPECT_EQ(p.dataDir, fs::path("/tmp/lh/data"));
}

TEST(AppPathsTest, XdgFoldersAndTheirDefaults) {
    ScopedEnv env;
    // A null value unsets the variable. LUDO_HOME has to go, or it would decide both folders as in
    // the test above.
    env.Set("LUDO_HOME", nullptr);
    env.Set("HOME", "/home/p");
    env.Set("XDG_CONFIG_HOME", "/x/config");
    env.Set("XDG_DATA_HOME", "/x/data");
    AppPaths p = AppPaths::FromEnvironment();
    EXPECT_EQ(p.configDir, fs::path("/x/config/ludo"));
    EXPECT_EQ(p.dataDir, fs::path("/x/data/ludo"));
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    p = AppPaths::FromEnvironment();
    EXPECT_EQ(p.configDir, fs::path("/home/p/.config/ludo"));
    EXPECT_EQ(p.dataDir, fs::path("/home/p/.local/share/ludo"));
}

// ---- The game's data folder ------------------------------------------------------------------

// Where the data is found for each layout of executable, data folders and LUDO_DATA_DIR.
TEST_F(FilesTest, TheDataFolderIsFoundFromTheExecutablesOwnPlace) {
    // A complete data folder needs both of these; the half case below has PositionsData alone and
    // must not be accepted.
    auto dataAt = [](const fs::path& folder) {
        fs::create_directories(folder / "PositionsData");
        fs::create_directories(folder / "assets" / "art");
    };
    // An empty file will do, as the executable is only located and never run.
    auto program = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        WriteText(file, "");
    };
    struct Case {
        const char* name;
        std::vector<std::string> data;  // folders holding the data, under the test folder
        std::vector<std::string> half;  // folders with PositionsData/ only
        const char* executable;
        const char* link;         // run through this symbolic link to the executable, if any
        const char* ludoDataDir;  // LUDO_DATA_DIR, relative to the test folder ("" unset)
        const char* found;        // expected root, or "" for none
    };
    // In the installed case the search goes from usr/bin up to usr and down into share/ludo. When
    // data lies both beside the program and in share, the nearer folder wins. An override that
    // leads nowhere is an error, even though installed data exists, so a mistyped path does not
    // pass unnoticed.
    const Case cases[] = {
        {"installed", {"usr/share/ludo"}, {}, "usr/bin/ludo", nullptr, "", "usr/share/ludo"},
        {"moved prefix", {"opt/games/share/ludo"}, {}, "opt/games/bin/ludo", nullptr, "", "opt/games/share/ludo"},
        {"build folder", {"build"}, {}, "build/ludo", nullptr, "", "build"},
        {"beside wins", {"p/bin", "p/share/ludo"}, {}, "p/bin/ludo", nullptr, "", "p/bin"},
        {"through a link", {"usr/share/ludo"}, {}, "usr/bin/ludo", "home/bin/ludo", "", "usr/share/ludo"},
        {"override", {"usr/share/ludo", "mine"}, {}, "usr/bin/ludo", nullptr, "mine", "mine"},
        {"bad override", {"usr/share/ludo"}, {}, "usr/bin/ludo", nullptr, "nothing", ""},
        {"half a folder", {}, {"usr/share/ludo"}, "usr/bin/ludo", nullptr, "", ""},
        {"nothing", {}, {}, "usr/bin/ludo", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir / c.name;
        for (const auto& d : c.data) dataAt(root / d);
        for (const auto& d : c.half) fs::create_directories(root / d / "PositionsData");
        program(root / c.executable);
        fs::path run = root / c.executable;
        if (c.link) {
            fs::create_directories((root / c.link).parent_path());
            // Nothing lies near home/bin, so the data can be found only by following the link to
            // the real executable.
            fs::create_symlink(run, root / c.link);
            run = root / c.link;
        }
        ScopedEnv env;
        env.Set("LUDO_DATA_DIR", *c.ludoDataDir ? (root / c.ludoDataDir).c_str() : nullptr);
        std::string error;
        const auto found = FolderResources::FindDataRoot(run, error);
        if (*c.found) {
            ASSERT_TRUE(found) << error;
            // Resolves links and dot steps on both sides, so that two spellings of the same folder
            // compare equal.
            EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(root / c.found));
            EXPECT_EQ(error, "");
        } else {
            EXPECT_FALSE(found) << *found;
            // One line that names where the data was looked for.
            EXPECT_EQ(error.find('\n'), std::string::npos);
            if (*c.ludoDataDir) {
                EXPECT_NE(error.find("LUDO_DATA_DIR is " + (root / c.ludoDataDir).string()), std::string::npos) << error;
            } else {
                // The literal path works because each failing case without an override puts its
                // program at usr/bin/ludo. A new case with another layout would need its own
                // expected path.
                EXPECT_NE(error.find((root / "usr/share/ludo").string()), std::string::npos) << error;
                EXPECT_NE(error.find((root / c.executable).string()), std::string::npos) << error;
            }
        }
    }
}

// ---- Random ----------------------------------------------------------------------------------

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    SeededRandom a(42), b(42), c(43);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.Uniform(0, 1000000));
        sb.push_back(b.Uniform(0, 1000000));
        sc.push_back(c.Uniform(0, 1000000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Seeding again in mid-sequence starts it over: the next draw is the first one of seed 42.
    a.Seed(42);
    EXPECT_EQ(a.Uniform(0, 1000000), sa[0]);
}

TEST(RandomTest, DiceRollsStayInRangeAndEveryFaceComesUp) {
    SeededRandom r(7);
    // Indexed by face, so slot 0 stays unused.
    int counts[7] = {};
    for (int i = 0; i < 6000; ++i) {
        const int v = r.Uniform(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[v];
    }
    for (int face = 1; face <= 6; ++face) {
        // 6000 rolls give about 1000 for each face. The spread of a fair die is near 29, so the
        // bounds of 800 and 1200 leave about seven times that on either side.
        EXPECT_GT(counts[face], 800) << face;
        EXPECT_LT(counts[face], 1200) << face;
    }
    EXPECT_EQ(r.Uniform(5, 5), 5);
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        // The span of this range does not fit an int, so a generator that computed maximum minus
        // minimum in int would overflow. With 64 draws, both signs are all but certain.
        const int v = r.Uniform(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, ScriptedValuesComeFirstClampedThenTheFallback) {
    ScriptedRandom r(3);
    // The 9 is clamped to 6 and the 0 to 1 by the range that each draw asks for.
    r.Push({6, 6, 9, 0});
    EXPECT_EQ(r.Uniform(1, 6), 6);
    EXPECT_EQ(r.Uniform(1, 6), 6);
    EXPECT_EQ(r.Uniform(1, 6), 6);
    EXPECT_EQ(r.Uniform(1, 6), 1);
    // Scripted values use up nothing of the fallback, so its first draw equals the first of a
    // fresh generator with the same seed.
    SeededRandom same(3);
    EXPECT_EQ(r.Uniform(1, 6), same.Uniform(1, 6));
    // Four scripted draws and one from the fallback: both kinds count.
    EXPECT_EQ(r.draws, 5);
}

// ---- Main-thread queue -----------------------------------------------------------------------

TEST(MainThreadQueueTest, WorkPostedFromThreadsRunsOnTheMainThreadWhenDrained) {
    MainThreadQueue queue;
    const auto mainId = std::this_thread::get_id();
    // A plain set without a lock: this works only because the posted jobs run in Drain on this
    // thread, never in the workers.
    std::set<int> ran;
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i)
                queue.Post([&, v = w * 100 + i] {
                    ran.insert(v);
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                });
        });
    // Joining first makes sure that every job is queued, so that Drain returns exactly 400.
    for (auto& t : workers) t.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.Drain(), 400);
    EXPECT_EQ(ran.size(), 400u);
    EXPECT_TRUE(allOnMain);
    EXPECT_TRUE(queue.Empty());
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    MainThreadQueue queue;
    // The scene works with a pointer to the queue, so the queue is declared first and outlives it.
    Scene scene(Devices{.mainThread = &queue});
    int runs = 0;
    queue.Post([&] {
        ++runs;
        // Were this job run in the same drain, work that posts itself again would keep a frame
        // from ever ending.
        queue.Post([&] { ++runs; });
    });
    scene.Step(1.0 / 60);
    EXPECT_EQ(runs, 1);
    scene.Step(1.0 / 60);
    EXPECT_EQ(runs, 2);
}

// ---- Links, resources, records ---------------------------------------------------------------

TEST(LinkTest, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme may be in capitals but must match in full, a host has to follow it, and a space
    // anywhere rules the link out.
    const Case cases[] = {
        {"https://example.com/ludo", true}, {"http://example.com", true},  {"HTTPS://example.com", true},
        {"ftp://example.com", false},       {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"", false},                        {"https://", false},           {"https://a b", false},
        {" https://example.com", false},    {"httpx://example.com", false}, {"https:/example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ILinkOpener::IsWebLink(c.url), c.web) << c.url;
    LogCapture logs;
    RecordingLinks links;
    EXPECT_FALSE(links.Open("file:///etc/passwd"));
    EXPECT_TRUE(links.Open("https://example.com"));
    // The refused link is not recorded; it leaves only its log line.
    EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.com"}));
    EXPECT_EQ(logs.Lines().size(), 1u);
}

TEST_F(FilesTest, ResourcesAreFoundByNameAndNeverOutsideTheirFolder) {
    fs::create_directories(dir / "root" / "PositionsData");
    WriteText(dir / "root" / "PositionsData" / "01.json", "{\"a\":1}");
    WriteText(dir / "secret.json", "no");
    FolderResources res(dir / "root");
    // Names carry no extension: PositionsData/01 finds 01.json.
    EXPECT_EQ(res.Text("PositionsData/01"), "{\"a\":1}");
    EXPECT_EQ(res.Text("PositionsData/02"), std::nullopt);
    EXPECT_EQ(res.Text("../secret"), std::nullopt);
    // Joining a folder with an absolute path using the / of std::filesystem drops the folder, so
    // such a name would reach the existing secret.json if it were not refused.
    EXPECT_EQ(res.Text((dir / "secret").string()), std::nullopt);
}

struct Point {
    float x = 0, y = 0;
};
// Has to stand in the same namespace as Point, because the JSON library finds the generated
// functions through the type's own namespace.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Point, x, y)

TEST(RecordTest, RecordsMapToCompactJsonAndBadTextGivesOneLogLine) {
    // Floats keep a decimal part even when whole, so -2 is written as -2.0.
    EXPECT_EQ(ToCompactJson(Point{1.5f, -2}), R"({"x":1.5,"y":-2.0})");
    const auto p = ParseRecord<Point>(R"({"x": 3, "y": 4})", "point");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->y, 4);
    LogCapture logs;
    EXPECT_EQ(ParseRecord<Point>("{\"x\": ", "PositionsData/01"), std::nullopt);
    // Valid JSON of the wrong shape is treated like broken text: no record, and one log line that
    // names the source.
    EXPECT_EQ(ParseRecord<Point>("[1]", "PositionsData/01"), std::nullopt);
    ASSERT_EQ(logs.Lines().size(), 2u);
    EXPECT_TRUE(logs.Contains("PositionsData/01"));
}

TEST(AudioTest, OneShotsAreRecordedWithTheGlobalVolume) {
    HeadlessDevices devices;
    Scene scene(devices.Get());
    auto& source = scene.CreateObject("AudioFX").AddComponent<AudioSource>();
    source.PlayOneShot({"dice_roll"});
    SetGlobalVolume(scene, 0);
    source.PlayOneShot({"button"});
    // A sound played at volume 0 is still recorded, so tests can count sounds while the game is
    // muted. Each entry keeps the volume at the time of playing: the first stays at 1 after the
    // change.
    ASSERT_EQ(devices.audio.played.size(), 2u);
    EXPECT_EQ(devices.audio.played[0].volume, 1);
    EXPECT_EQ(devices.audio.played[1].volume, 0);
    EXPECT_EQ(devices.audio.CountOf("button"), 1);
}

}  // namespace
}  // namespace engine
