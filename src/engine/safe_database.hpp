#pragma once
// Opening an SQLite database file under the safe writer's rules: a link is never followed, at the
// file or at any file SQLite keeps beside it (its journal, write-ahead log and shared memory), and
// a database file this makes is private to the user from its first byte. A file that was there
// keeps its mode: nothing is changed on a file the game did not make.
#include <filesystem>
#include <string>

struct sqlite3;

namespace engine {

// Opens `file` read-write, making it (0600) when missing, with `flags` added to SQLite's open flags.
// SQLITE_OK with `*db` set, or SQLite's error code (SQLITE_CANTOPEN for a link) with `*db` null and
// `why` saying what is wrong ("it is a link, and links are never followed").
int OpenDatabaseFile(const std::filesystem::path& file, sqlite3** db, std::string& why, int flags = 0);

}  // namespace engine
