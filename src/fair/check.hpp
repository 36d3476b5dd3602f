#pragma once
// The check every player can make after an online game: every commitment, every face, and the
// whole game replayed through the rules core from the room's exported log.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fair/room_log.hpp"
#include "rules/core.hpp"

namespace ludo::fair {

struct CheckResult {
    bool ok = false;
    int rolls = 0;     // rolls that checked out
    int unlinked = 0;  // of those, rolls without a link (bots, timed-out seats, seats with no chain)
    std::int64_t failedRoll = -1;  // the number n of the first roll that does not check out, or -1
    std::string why;               // what is wrong, when not ok
    std::vector<std::string> notes;  // what checked out but a player may want to know
    std::string room;                // the log's room code, once it could be read
    std::array<long long, 6> drawn{};  // how often each number was drawn, over the rolls that checked out
    // "All N rolls check out", or the first fault: "Roll 7 does not check out: ..." / "The log does
    // not check out: ...".
    std::string Summary() const;
};

// Checks `log` played on `board` (the game's board for the log's number of seats).
CheckResult CheckRoomLog(const RoomLog& log, const rules::Board& board);

}  // namespace ludo::fair
