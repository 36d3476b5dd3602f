#pragma once
// The messages of the online game (docs/online-protocol.md): what a client sends (set-up and
// intentions) and what the server sends (answers, events, the whole state), read from and written
// to their JSON text. Both the server and the game's client read through here, so that every
// message is read in one place, with the limits on size and depth.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fair/crypto.hpp"
#include "rules/core.hpp"

namespace ludo::online {

inline constexpr std::size_t kMaxMessageBytes = 4096;
inline constexpr int kMaxMessageDepth = 8;
inline constexpr int kMaxNameChars = 16;
inline constexpr int kRoomCodeLength = 6;
// Room codes use no look-alikes: no 0/O, no 1/I/L.
inline constexpr std::string_view kRoomCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::array<std::string_view, 6> kEmotes{"thumbs_up", "laugh", "wow", "sad", "angry", "gg"};

// ---- What a client sends --------------------------------------------------------------------

enum class ClientType { Create, Join, Spectate, Reconnect, Start, Roll, Choose, Emote, Leave, Ping, DiceCommit, DiceReveal, RoomLog };

struct RoomSettings {
    int seats = 4;             // 2..4
    std::string bot = "normal";  // "easy", "normal", "hard"
    int timer = -1;            // 0 (off), 15, 30, 60; -1: the server's default
    bool spectators = true;
    // The house rules the room plays (the classic game by default), in the form of the rules
    // core's JSON; a classic room's messages and log carry no "rules" at all.
    rules::Options rules;
};

struct ClientMessage {
    ClientType type = ClientType::Ping;
    std::int64_t seq = 0;      // intentions: 1, 2, ...; 0 for set-up messages
    RoomSettings settings;     // create
    std::string name;          // create, join (already checked: 0..16 printable characters)
    std::string key;           // create: the client's own 32 hex digits, the same when sent again
    std::string room;          // join, spectate, reconnect (upper case)
    int seat = -1;             // reconnect
    std::string secret;        // reconnect
    std::int64_t version = -1;  // reconnect, spectate: the last version the client has; -1 none
    int piece = -1;            // choose
    std::string emote;         // emote
    // The dice (docs/fair-dice.md): dice_commit's commitment and chain end, dice_reveal's secret,
    // and the link a roll of the seat's own carries.
    fair::Bytes32 commitment{}, chainEnd{}, diceSecret{}, link{};
    bool hasLink = false;
    bool IsIntention() const { return seq > 0; }
};

// Reads one client message. nullopt with `reason` (a protocol reason word such as "bad_message",
// "too_large" or "unknown_type") and `why` (a sentence) when it is not one.
std::optional<ClientMessage> ReadClientMessage(std::string_view text, std::string& reason, std::string& why);
std::string WriteClientMessage(const ClientMessage& m);

// ---- What the server sends ------------------------------------------------------------------

// One captured piece of a move.
struct CapturedPiece {
    int seat = 0, piece = 0, from = 0;
};

// One room event (kind "rolled", "moved", "turn", ...; see the protocol page), flat: the members
// a kind does not use keep their defaults.
struct RoomEvent {
    std::int64_t version = 0;
    std::string kind;
    int seat = -1;
    std::string name;           // seated
    int face = 0;               // rolled
    std::vector<int> draws;     // rolled
    std::vector<int> movable;   // rolled
    std::string by;             // rolled, moved: "seat", "bot", "timer"
    int piece = -1, from = 0, to = 0;  // moved
    std::vector<CapturedPiece> captured;  // moved
    int ranked = -1;            // moved: the rank the seat finished with, or -1
    int next = -1;              // rolled, moved: the seat to play; -1 when none is named
    int seconds = 0;            // turn
    int count = 0;              // timeout
    std::string emote;          // emote
    std::vector<int> bots;      // started
    int turn = -1;              // started
    std::vector<int> order;     // game_over
    RoomSettings settings;      // opened
    std::string why;            // closed
    // The dice, as 64 hexadecimal digits ("" when absent): seed_committed's and dice_committed's
    // commitment, dice_committed's chainEnd, dice_revealed's secret, dice_key's key, a roll's link,
    // seed_revealed's seed.
    std::string commitment, chainEnd, diceSecret, key, link, seed;
    std::vector<int> keySeats;  // dice_key ("seats")
    std::int64_t n = -1;        // rolled: the game's roll number, from 0
};

nlohmann::json EventToJson(const RoomEvent& e, std::string_view room);
std::optional<RoomEvent> EventFromJson(const nlohmann::json& j, std::string& why);

// A server message as the client sees it: its type and its JSON (bounded and parsed).
struct ServerMessage {
    std::string type;  // "created", "joined", "spectating", "resumed", "ack", "refused", "error", "event", "pong"
    nlohmann::json body;
};
std::optional<ServerMessage> ReadServerMessage(std::string_view text, std::string& why);

// Whether a room code has the right length and alphabet (after upper-casing).
bool IsRoomCode(std::string_view code);
// A name from outside: at most 16 printable ASCII characters, trimmed; empty when nothing is left.
std::string CleanName(std::string_view name);

}  // namespace ludo::online
