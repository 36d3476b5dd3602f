#pragma once
// The rooms' logs on disk: one SQLite database (write-ahead log) per open room, DATA/rooms/CODE.sqlite,
// holding one record per version. A closed room's log moves to DATA/closed/ and is kept. A game's
// dice seed is kept in DATA/seeds/CODE.seed (mode 0600) until it is revealed, and a finished game's
// log, as players check it, in DATA/logs/CODE.json.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/room.hpp"

namespace ludo::server {

class RoomStore {
public:
    explicit RoomStore(std::filesystem::path data);
    // Makes the folders; false with `why` when they cannot be made.
    bool Prepare(std::string& why);
    // A new room's log (nullptr with `why` when it cannot be made, or the code is in use on disk).
    std::unique_ptr<RoomLog> Create(const std::string& code, std::string& why);
    struct Saved {
        std::string code;
        std::vector<std::string> records;
        std::unique_ptr<RoomLog> log;  // open for appending
    };
    // Every open room's log, read in version order (a log that cannot be read is moved aside with a
    // log line, never deleted).
    std::vector<Saved> LoadOpen(std::vector<std::string>& problems);
    // Moves a closed room's log to the closed folder.
    void Archive(const std::string& code);
    const std::filesystem::path& data() const { return data_; }

private:
    std::filesystem::path data_;
};

}  // namespace ludo::server
