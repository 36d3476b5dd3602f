// SQLite files are opened under the safe writer's rules: a link at the database or at any file kept
// beside it is refused and its target left as it was; a file the game makes is private, one that
// was there keeps its mode.
#include "engine/safe_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/devices.hpp"
#include "engine/files_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test::FilesTest;
using test::WriteText;

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Opens `file` and makes a table in it, as the stores do; the reason on refusal.
std::string OpenAndWrite(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string why;
    if (OpenDatabaseFile(file, &db, why) != SQLITE_OK) return why;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES(1);", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        why = sqlite3_errmsg(db);
    sqlite3_close(db);
    return why;
}

TEST_F(FilesTest, ALinkAtADatabaseOrBesideItIsRefusedAndItsTargetLeftAsItWas) {
    struct Case {
        const char* link;    // the name the link takes beside "store.db"
        bool targetExists;   // else the link points nowhere
    };
    const Case cases[] = {{"store.db", true}, {"store.db", false}, {"store.db-wal", true},
                          {"store.db-journal", true}, {"store.db-shm", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.targetExists ? " to a file" : " to nowhere"));
        const fs::path folder = dir / "data", other = dir / "other.db";
        fs::remove_all(folder);
        fs::remove(other);
        fs::create_directories(folder);
        if (c.targetExists) {
            WriteText(other, "someone else's bytes");
            fs::permissions(other, fs::perms(0644));
        }
        fs::create_symlink(other, folder / c.link);
        const std::string why = OpenAndWrite(folder / "store.db");
        EXPECT_NE(why.find(c.link + std::string(" is a link, and links are never followed")), std::string::npos) << why;
        EXPECT_EQ(fs::exists(other), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadWholeFile(other), "someone else's bytes");
            EXPECT_EQ(ModeOf(other), 0644u);
        }
    }
}

TEST_F(FilesTest, ADatabaseTheGameMakesIsPrivateAndOneThatWasThereKeepsItsMode) {
    EXPECT_EQ(OpenAndWrite(dir / "new.db"), "");
    EXPECT_EQ(ModeOf(dir / "new.db"), 0600u);
    EXPECT_EQ(OpenAndWrite(dir / "old.db"), "");
    fs::permissions(dir / "old.db", fs::perms(0640));
    EXPECT_EQ(OpenAndWrite(dir / "old.db"), "");
    EXPECT_EQ(ModeOf(dir / "old.db"), 0640u);
}

}  // namespace
}  // namespace engine
