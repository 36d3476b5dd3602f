#pragma once
// A room's log as the server exports it (docs/fair-dice.md, "The room log"): the room, its seats
// and its events (docs/online-protocol.md) in the order the server settled them. Only the events
// the dice check needs are read into fields; events of any other kind keep their kind and version.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "fair/scheme.hpp"
#include "rules/core.hpp"

namespace ludo::fair {

inline constexpr size_t kMaxRoomLogBytes = 16u << 20;  // a long four-seat game is well under 1 MB
inline constexpr size_t kMaxRoomLogEvents = 200'000;
inline constexpr int kMaxRoomLogDepth = 8;  // the log is an object of a list of flat objects

// Vacate: a seat given up before the start (its commitment, if any, goes with it).
enum class EventKind { SeedCommit, Commit, Reveal, Key, Roll, Move, GameOver, Seed, Vacate, Other };

struct LogEvent {
    EventKind kind = EventKind::Other;
    std::int64_t v = 0;  // the room's version of the event: strictly rising
    std::string type;    // its kind, as written
    int seat = -1;
    Bytes32 commitment{};  // seed_committed, dice_committed
    Bytes32 chainEnd{};    // dice_committed
    Bytes32 secret{};      // dice_revealed
    Bytes32 key{};         // dice_key
    std::vector<int> seats;  // dice_key: the seats in the key; game_over: the order, first to last
    std::uint32_t n = 0;     // rolled
    RollBy by = RollBy::Seat;
    bool hasLink = false;
    Bytes32 link{};
    int drawn = 0;  // the first number drawn; 0 when not written
    int face = 0;
    int piece = -1;  // moved
    Bytes32 seed{};  // seed_revealed
};

struct RoomLog {
    std::string room;
    int seats = 0;
    rules::Options rules;  // the house rules the room played; "rules" is left out for the classic game
    std::vector<LogEvent> events;
};

// Reads an exported log; nullopt with `why` naming the first thing wrong (too big, too deep, not
// JSON, a missing or malformed field with the event's place).
std::optional<RoomLog> ReadRoomLog(std::string_view text, std::string& why);
// The log as JSON text, one event a line; events of other kinds are written with kind and version only.
std::string WriteRoomLog(const RoomLog& log);

// The log the server exports: the room's events as it stored and sent them (JSON objects with
// "version" and "kind"; the "type" and "room" members of the event message are left out), in
// order, one a line. The house rules of the room's "opened" event head the log as its "rules".
std::string ExportRoomLog(std::string_view room, int seats, const std::vector<nlohmann::json>& events);

}  // namespace ludo::fair
