#include "engine/safe_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

constexpr const char* kVfsName = "ludo-nofollow";

bool IsLink(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

// SQLite's own files, each refused when a link stands at its name. The check comes right before the
// open; a link planted between the two needs a writer in the user's private folder already.
int OpenRefusingLinks(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (name && IsLink(name)) {
        file->pMethods = nullptr;  // nothing to close
        return SQLITE_CANTOPEN;
    }
    return base->xOpen(base, name, file, flags, outFlags);
}

// The system's file layer with its opening step wrapped; registered once, never the default.
const char* NoFollowVfs() {
    static sqlite3_vfs vfs;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base) return;
        vfs = *base;
        vfs.zName = kVfsName;
        vfs.pAppData = base;
        vfs.xOpen = OpenRefusingLinks;
        vfs.pNext = nullptr;
        ok = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return ok ? kVfsName : nullptr;
}

}  // namespace

int OpenDatabaseFile(const std::filesystem::path& file, sqlite3** db, std::string& why, int flags) {
    *db = nullptr;
    const std::string path = file.string();
    for (const char* side : {"", "-journal", "-wal", "-shm"}) {
        if (IsLink((path + side).c_str())) {
            why = path + side + " is a link, and links are never followed";
            return SQLITE_CANTOPEN;
        }
    }
    // A new database file is made here, exclusively and private; SQLite gives its side files the
    // same mode. O_EXCL also refuses a link that points nowhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        why = path + ": " + std::strerror(errno);
        return SQLITE_CANTOPEN;
    }
    const char* vfs = NoFollowVfs();
    if (!vfs) {
        why = "SQLite's file layer is missing";
        return SQLITE_ERROR;
    }
    const int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | flags, vfs);
    if (rc == SQLITE_OK) return rc;
    why = *db ? sqlite3_errmsg(*db) : sqlite3_errstr(rc);
    if (IsLink(path.c_str())) why = path + " is a link, and links are never followed";
    sqlite3_close(*db);
    *db = nullptr;
    return rc;
}

}  // namespace engine
