// Reading and writing the online game's messages (docs/online-protocol.md).
#include "online/clients/game_protocol.hpp"

#include <algorithm>
#include <cctype>

#include "engine/json.hpp"

namespace ludo::online {

namespace {

// Converts client messages, server messages and room events between JSON text and plain structs,
// and refuses text that breaks a limit. ReadClientMessage goes through ReadObject for size, depth
// and shape, looks the type up in kTypes, then lets small typed readers fill a ClientMessage.
// Those readers share one contract: an absent member keeps its default, and a member of the wrong
// kind or range returns false with a sentence in why. EventFromJson uses the same readers for room
// events. The writers leave out several members whose absence the readers turn back into the
// default.
std::optional<nlohmann::json> ReadObject(std::string_view text, std::string& reason, std::string& why) {
    if (text.size() > kMaxMessageBytes) {
        reason = "too_large";
        why = "The message is longer than " + std::to_string(kMaxMessageBytes) + " bytes.";
        return std::nullopt;
    }
    // The nesting is measured on the raw text before the parser runs, so the parser works on at
    // most kMaxMessageDepth levels. npos is the answer for text within the limit.
    if (engine::JsonNestingBeyond(text, kMaxMessageDepth) != std::string_view::npos) {
        reason = "too_large";
        why = "The message is nested deeper than " + std::to_string(kMaxMessageDepth) + " levels.";
        return std::nullopt;
    }
    std::string parseWhy;
    auto j = engine::ParseJson(text, &parseWhy);
    if (!j || !j->is_object()) {
        reason = "bad_message";
        why = j ? "The message is not a JSON object." : "The message is not JSON.";
        return std::nullopt;
    }
    auto type = j->find("type");
    if (type == j->end() || !type->is_string()) {
        reason = "bad_message";
        why = "The message has no type.";
        return std::nullopt;
    }
    return j;
}

// Optional members of a given kind: absent keeps the default; present with another kind is a fault.
bool Int(const nlohmann::json& j, const char* key, std::int64_t& out, std::int64_t lo, std::int64_t hi, std::string& why) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // The kind is tested first because get on a text or a list throws. A number written 4.0 is a
    // floating one to the parser and is refused, even where 4 would pass. Both bounds are
    // inclusive.
    if (!it->is_number_integer() || it->get<std::int64_t>() < lo || it->get<std::int64_t>() > hi) {
        why = std::string("The member \"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi) + ".";
        return false;
    }
    out = it->get<std::int64_t>();
    return true;
}
// Goes through the 64-bit overload so that the range is checked before narrowing: 4294967298 is
// refused instead of wrapping to 2. v starts as out, so an absent member leaves out unchanged, and
// the cast fits because lo and hi are ints.
bool Int(const nlohmann::json& j, const char* key, int& out, int lo, int hi, std::string& why) {
    std::int64_t v = out;
    if (!Int(j, key, v, lo, hi, why)) return false;
    out = static_cast<int>(v);
    return true;
}
bool Text(const nlohmann::json& j, const char* key, std::string& out, std::size_t most, std::string& why) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > most) {
        why = std::string("The member \"") + key + "\" must be a text of at most " + std::to_string(most) + " bytes.";
        return false;
    }
    out = it->get<std::string>();
    return true;
}
bool Bool(const nlohmann::json& j, const char* key, bool& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_boolean()) {
        why = std::string("The member \"") + key + "\" must be true or false.";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// A 32-byte value of the dice: 64 hexadecimal digits. Absent keeps `out` (and `present` false).
bool Hex32(const nlohmann::json& j, const char* key, fair::Bytes32& out, bool& present, std::string& why) {
    auto it = j.find(key);
    present = it != j.end();
    if (!present) return true;
    if (!it->is_string() || !fair::FromHex(it->get_ref<const std::string&>(), out)) {
        why = std::string("The member \"") + key + "\" must be 64 hexadecimal digits.";
        return false;
    }
    return true;
}
// Builds the required form on the optional one: Hex32 accepts an absent member, and present then
// turns that into a refusal with its own sentence. The result is true only when out was filled.
bool NeedHex32(const nlohmann::json& j, const char* key, fair::Bytes32& out, std::string& why) {
    bool present = false;
    if (!Hex32(j, key, out, present, why)) return false;
    if (!present) why = std::string("The message needs \"") + key + "\", 64 hexadecimal digits.";
    return present;
}
// The same in an event, kept as its lower-case text.
bool HexText(const nlohmann::json& j, const char* key, std::string& out, std::string& why) {
    fair::Bytes32 b{};
    bool present = false;
    if (!Hex32(j, key, b, present, why)) return false;
    // Going through the 32 bytes and back gives one spelling per value, so the client can compare
    // these texts with ones made by fair::Hex by plain string equality.
    if (present) out = fair::Hex(b);
    return true;
}

// A dice value of an event, written only when it has one: an empty text is not 64 hexadecimal
// digits, and an event that leaves a value out reads back without it.
void PutHex(nlohmann::json& j, const char* key, const std::string& value) {
    if (!value.empty()) j[key] = value;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct TypeName {
    ClientType type;
    const char* name;
    bool intention;
};
// One row for each ClientType, used in both directions: by name when reading, by type when
// writing. A new type needs a row here, or the reader does not know it and NameOf writes it as
// ping.
constexpr TypeName kTypes[] = {
    {ClientType::Create, "create", false},   {ClientType::Join, "join", false},
    {ClientType::Spectate, "spectate", false}, {ClientType::Reconnect, "reconnect", false},
    {ClientType::Start, "start", true},      {ClientType::Roll, "roll", true},
    {ClientType::Choose, "choose", true},    {ClientType::Emote, "emote", true},
    {ClientType::Leave, "leave", true},      {ClientType::Ping, "ping", false},
    {ClientType::DiceCommit, "dice_commit", false}, {ClientType::DiceReveal, "dice_reveal", false},
    {ClientType::RoomLog, "room_log", false},
};

const char* NameOf(ClientType t) {
    for (const auto& n : kTypes)
        if (n.type == t) return n.name;
    return "ping";
}

// Reads a list of whole numbers from lo to hi. ok is only lowered here, not raised, so one flag
// can be carried through several calls and tested once. An absent list gives an empty one and
// counts as valid.
std::vector<int> Ints(const nlohmann::json& j, const char* key, std::size_t most, int lo, int hi, bool& ok) {
    std::vector<int> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array() || it->size() > most) {
        ok = false;
        return out;
    }
    for (const auto& v : *it) {
        if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi) {
            ok = false;
            return {};
        }
        out.push_back(v.get<int>());
    }
    return out;
}

}  // namespace

// The length is checked first, then each character after upper-casing, so abc234 passes, and
// ABC10X fails because the alphabet has neither 1 nor 0.
bool IsRoomCode(std::string_view code) {
    if (code.size() != static_cast<std::size_t>(kRoomCodeLength)) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return kRoomCodeAlphabet.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) != std::string_view::npos;
    });
}

// Takes characters until 16 are kept and trims afterwards, so leading spaces use up room: four
// spaces and fourteen letters give twelve letters.
std::string CleanName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (out.size() >= static_cast<std::size_t>(kMaxNameChars)) break;
        // Control characters and bytes outside ASCII are skipped and do not count towards the
        // limit. A byte of 0x80 or more fails whether char is signed (it is below 0x20) or
        // unsigned (it is above 0x7F).
        if (c >= 0x20 && c < 0x7F) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

// Works in stages: the object, its type, the sequence number, then the members of that type.
// Members the type does not use are ignored.
std::optional<ClientMessage> ReadClientMessage(std::string_view text, std::string& reason, std::string& why) {
    auto parsed = ReadObject(text, reason, why);
    if (!parsed) return std::nullopt;
    const nlohmann::json& j = *parsed;
    const std::string& type = j["type"].get_ref<const std::string&>();
    const TypeName* found = nullptr;
    for (const auto& n : kTypes)
        if (type == n.name) found = &n;
    if (!found) {
        reason = "unknown_type";
        // The unknown type is text from the sender, so it is cut to 16 printable characters before
        // it goes into the sentence.
        why = "There is no message of type \"" + CleanName(type) + "\".";
        return std::nullopt;
    }
    ClientMessage m;
    m.type = found->type;
    reason = "bad_message";
    if (found->intention) {
        if (!j.contains("seq")) {
            why = "An intention needs its sequence number \"seq\".";
            return std::nullopt;
        }
        // Sequence numbers start at 1 because 0 marks a message without one. The upper end, 2 to
        // the power 53, is the point up to which a double holds each whole number exactly, which
        // matters to JSON readers that keep numbers as doubles.
        if (!Int(j, "seq", m.seq, 1, std::int64_t{1} << 53, why)) return std::nullopt;
    }
    std::string rawName, rawRoom;
    switch (m.type) {
        case ClientType::Create: {
            if (!Int(j, "seats", m.settings.seats, 2, 4, why) || !Text(j, "bot", m.settings.bot, 16, why) ||
                !Int(j, "timer", m.settings.timer, 0, 60, why) || !Bool(j, "spectators", m.settings.spectators, why) ||
                !Text(j, "name", rawName, 256, why) || !Text(j, "key", m.key, 32, why))
                return std::nullopt;
            // Asks whether the member is there, not whether m.key is empty, so a key given as an
            // empty text is refused while a missing key is accepted.
            if (j.contains("key") && (m.key.size() != 32 || m.key.find_first_not_of("0123456789abcdef") != std::string::npos)) {
                why = "The member \"key\" must be 32 lower-case hexadecimal digits.";
                return std::nullopt;
            }
            if (m.settings.bot != "easy" && m.settings.bot != "normal" && m.settings.bot != "hard") {
                reason = "bad_settings";
                why = "The bot level must be \"easy\", \"normal\" or \"hard\".";
                return std::nullopt;
            }
            const int t = m.settings.timer;
            // Int has let 0 to 60 through, and this narrows it to the four choices. A timer of 20
            // ends here as bad_settings, while 61 has already failed above as bad_message.
            if (j.contains("timer") && t != 0 && t != 15 && t != 30 && t != 60) {
                reason = "bad_settings";
                why = "The turn timer must be 0 (off), 15, 30 or 60 seconds.";
                return std::nullopt;
            }
            if (!j.contains("timer")) m.settings.timer = -1;
            if (const auto given = j.find("rules"); given != j.end()) {
                std::string rulesWhy;
                const std::optional<rules::Options> o = rules::OptionsFromJson(*given, rulesWhy);
                if (!o) {
                    reason = "bad_rules";
                    why = "The house rules cannot be played: " + rulesWhy + ".";
                    return std::nullopt;
                }
                m.settings.rules = *o;
            }
            m.name = CleanName(rawName);
            break;
        }
        case ClientType::Join:
        case ClientType::Spectate:
        case ClientType::Reconnect: {
            if (!Text(j, "room", rawRoom, 16, why) || !Text(j, "name", rawName, 256, why) ||
                !Int(j, "version", m.version, 0, std::int64_t{1} << 53, why))
                return std::nullopt;
            // A text of up to 16 bytes was accepted above, so a code of the wrong length is
            // answered as no_such_room; a text longer than that was already a bad_message.
            if (!j.contains("room") || !IsRoomCode(rawRoom)) {
                reason = "no_such_room";
                why = "A room code is six letters and digits.";
                return std::nullopt;
            }
            m.room = Upper(rawRoom);
            m.name = CleanName(rawName);
            if (m.type == ClientType::Reconnect) {
                if (!Int(j, "seat", m.seat, 0, 3, why) || !Text(j, "secret", m.secret, 64, why)) return std::nullopt;
                if (!j.contains("seat") || !j.contains("secret")) {
                    why = "A reconnect needs the seat and its secret.";
                    return std::nullopt;
                }
                // A reconnect without a version is taken as having seen nothing, 0; a spectator
                // without one keeps -1, which stands for none.
                if (!j.contains("version")) m.version = 0;
            }
            break;
        }
        case ClientType::Choose:
            if (!j.contains("piece") || !Int(j, "piece", m.piece, 0, 3, why)) {
                // Int writes its own sentence for a wrong value, so an empty why means the member
                // was absent. This relies on why being empty when the function is called.
                if (why.empty()) why = "A choice needs the piece, 0 to 3.";
                return std::nullopt;
            }
            break;
        case ClientType::Roll:
            if (!Hex32(j, "link", m.link, m.hasLink, why)) return std::nullopt;
            break;
        case ClientType::DiceCommit:
            if (!NeedHex32(j, "commitment", m.commitment, why) || !NeedHex32(j, "chainEnd", m.chainEnd, why))
                return std::nullopt;
            break;
        case ClientType::DiceReveal:
            if (!NeedHex32(j, "secret", m.diceSecret, why)) return std::nullopt;
            break;
        case ClientType::Emote:
            if (!Text(j, "emote", m.emote, 32, why)) return std::nullopt;
            // An absent emote is an empty text, which is not in the list, so it is refused here
            // along with the unknown ones.
            if (std::find(kEmotes.begin(), kEmotes.end(), m.emote) == kEmotes.end()) {
                reason = "bad_emote";
                why = "That is not one of the emotes.";
                return std::nullopt;
            }
            break;
        default: break;
    }
    reason.clear();
    why.clear();
    return m;
}

std::string WriteClientMessage(const ClientMessage& m) {
    nlohmann::json j;
    j["type"] = NameOf(m.type);
    if (m.seq > 0) j["seq"] = m.seq;
    switch (m.type) {
        case ClientType::Create:
            j["seats"] = m.settings.seats;
            j["bot"] = m.settings.bot;
            // A timer of -1 means the server's default and is expressed by leaving the member out,
            // because the reader accepts 0 to 60.
            if (m.settings.timer >= 0) j["timer"] = m.settings.timer;
            j["spectators"] = m.settings.spectators;
            if (!(m.settings.rules == rules::Options{})) j["rules"] = rules::ToJson(m.settings.rules);
            j["name"] = m.name;
            // An empty key must stay out: the reader refuses a key that is present but not 32
            // digits long.
            if (!m.key.empty()) j["key"] = m.key;
            break;
        case ClientType::Join: j["room"] = m.room; j["name"] = m.name; break;
        case ClientType::Spectate:
            j["room"] = m.room;
            if (m.version >= 0) j["version"] = m.version;
            break;
        case ClientType::Reconnect:
            j["room"] = m.room;
            j["seat"] = m.seat;
            j["secret"] = m.secret;
            // The default of -1 is raised to 0, as the reader takes no negative version and treats
            // a missing one as 0 for a reconnect.
            j["version"] = std::max<std::int64_t>(0, m.version);
            break;
        case ClientType::Choose: j["piece"] = m.piece; break;
        case ClientType::Emote: j["emote"] = m.emote; break;
        case ClientType::Roll:
            if (m.hasLink) j["link"] = fair::Hex(m.link);
            break;
        case ClientType::DiceCommit:
            j["commitment"] = fair::Hex(m.commitment);
            j["chainEnd"] = fair::Hex(m.chainEnd);
            break;
        case ClientType::DiceReveal: j["secret"] = fair::Hex(m.diceSecret); break;
        default: break;
    }
    return j.dump();
}

nlohmann::json EventToJson(const RoomEvent& e, std::string_view room) {
    nlohmann::json j;
    j["type"] = "event";
    j["room"] = room;
    j["version"] = e.version;
    j["kind"] = e.kind;
    const std::string& k = e.kind;
    // These kinds concern the whole room and not one seat, so no seat is written and the reader
    // leaves e.seat at -1.
    if (k != "opened" && k != "started" && k != "game_over" && k != "closed" && k != "seed_committed" &&
        k != "dice_key" && k != "seed_revealed")
        j["seat"] = e.seat;
    if (k == "opened") {
        j["seats"] = e.settings.seats;
        j["bot"] = e.settings.bot;
        j["timer"] = e.settings.timer;
        j["spectators"] = e.settings.spectators;
        if (!(e.settings.rules == rules::Options{})) j["rules"] = rules::ToJson(e.settings.rules);
    } else if (k == "seated") {
        j["name"] = e.name;
    } else if (k == "started") {
        j["bots"] = e.bots;
        j["turn"] = e.turn;
    } else if (k == "rolled") {
        j["face"] = e.face;
        j["draws"] = e.draws;
        j["movable"] = e.movable;
        j["by"] = e.by;
        if (e.next >= 0) j["next"] = e.next;
        if (e.seconds > 0) j["seconds"] = e.seconds;
        if (e.n >= 0) j["n"] = e.n;
        if (!e.link.empty()) j["link"] = e.link;
    } else if (k == "moved") {
        j["piece"] = e.piece;
        j["from"] = e.from;
        j["to"] = e.to;
        // The list is written even when nothing was captured, as an empty array. caps refers to
        // the array inside j, so the pieces go straight into the message.
        auto& caps = j["captured"] = nlohmann::json::array();
        for (const auto& c : e.captured) caps.push_back({{"seat", c.seat}, {"piece", c.piece}, {"from", c.from}});
        j["by"] = e.by;
        if (e.ranked >= 0) j["ranked"] = e.ranked;
        if (e.next >= 0) j["next"] = e.next;
    } else if (k == "turn") {
        j["seconds"] = e.seconds;
    } else if (k == "timeout") {
        j["count"] = e.count;
    } else if (k == "emote") {
        j["emote"] = e.emote;
    } else if (k == "game_over") {
        j["order"] = e.order;
    } else if (k == "closed") {
        j["why"] = e.why;
    } else if (k == "seed_committed") {
        PutHex(j, "commitment", e.commitment);
    } else if (k == "dice_committed") {
        PutHex(j, "commitment", e.commitment);
        PutHex(j, "chainEnd", e.chainEnd);
    } else if (k == "dice_revealed") {
        PutHex(j, "secret", e.diceSecret);
    } else if (k == "dice_key") {
        j["seats"] = e.keySeats;
        PutHex(j, "key", e.key);
    } else if (k == "seed_revealed") {
        PutHex(j, "seed", e.seed);
    }
    return j;
}

// Reads nearly the same members whatever the kind is, so one of the wrong kind or range spoils the
// event even where its kind would not use it. The exceptions are seats, whose form depends on the
// kind, and rules, read only for opened.
std::optional<RoomEvent> EventFromJson(const nlohmann::json& j, std::string& why) {
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        why = "an event without a kind";
        return std::nullopt;
    }
    RoomEvent e;
    e.kind = j["kind"].get<std::string>();
    // The chain stops at the first fault, so why holds the sentence of that one. In dice_key the
    // name seats is a list of seat numbers, not a count from 2 to 4, so the number is skipped
    // there and the list is read further down.
    bool ok = Int(j, "version", e.version, 0, std::int64_t{1} << 53, why) && Int(j, "seat", e.seat, -1, 3, why) &&
              Text(j, "name", e.name, 64, why) && Int(j, "face", e.face, 0, 6, why) && Text(j, "by", e.by, 16, why) &&
              Int(j, "piece", e.piece, -1, 3, why) && Int(j, "from", e.from, -1, 56, why) && Int(j, "to", e.to, -1, 56, why) &&
              Int(j, "ranked", e.ranked, -1, 3, why) && Int(j, "next", e.next, -1, 3, why) &&
              Int(j, "seconds", e.seconds, 0, 3600, why) && Int(j, "count", e.count, 0, 1 << 30, why) &&
              Text(j, "emote", e.emote, 32, why) && Int(j, "turn", e.turn, -1, 3, why) && Text(j, "why", e.why, 64, why) &&
              (e.kind == "dice_key" || Int(j, "seats", e.settings.seats, 2, 4, why)) &&
              Text(j, "bot", e.settings.bot, 16, why) && Int(j, "timer", e.settings.timer, 0, 60, why) &&
              Bool(j, "spectators", e.settings.spectators, why) && Int(j, "n", e.n, -1, 1 << 30, why) &&
              HexText(j, "commitment", e.commitment, why) && HexText(j, "chainEnd", e.chainEnd, why) &&
              HexText(j, "secret", e.diceSecret, why) && HexText(j, "key", e.key, why) &&
              HexText(j, "link", e.link, why) && HexText(j, "seed", e.seed, why);
    if (!ok) return std::nullopt;
    if (const auto given = j.find("rules"); given != j.end() && e.kind == "opened") {
        const std::optional<rules::Options> o = rules::OptionsFromJson(*given, why);
        if (!o) return std::nullopt;
        e.settings.rules = *o;
    }
    bool lists = true;
    if (e.kind == "dice_key") e.keySeats = Ints(j, "seats", 4, 0, 3, lists);
    e.draws = Ints(j, "draws", 4, 1, 6, lists);
    e.movable = Ints(j, "movable", 4, 0, 3, lists);
    e.bots = Ints(j, "bots", 4, 0, 3, lists);
    e.order = Ints(j, "order", 4, 0, 3, lists);
    if (auto it = j.find("captured"); it != j.end()) {
        if (!it->is_array() || it->size() > 16) lists = false;
        else
            for (const auto& c : *it) {
                CapturedPiece p;
                std::string w;
                // w is thrown away: a fault in a captured piece is reported as a malformed list,
                // not by member.
                if (!c.is_object() || !Int(c, "seat", p.seat, 0, 3, w) || !Int(c, "piece", p.piece, 0, 3, w) ||
                    !Int(c, "from", p.from, -1, 56, w)) {
                    lists = false;
                    break;
                }
                e.captured.push_back(p);
            }
    }
    if (!lists) {
        why = "an event with a malformed list";
        return std::nullopt;
    }
    return e;
}

std::optional<ServerMessage> ReadServerMessage(std::string_view text, std::string& why) {
    std::string reason;
    // The server's answers carry a whole state or up to 256 events, so they may be longer than a
    // client's message, but never without bound.
    constexpr std::size_t kMostServerBytes = 1 << 20;
    if (text.size() > kMostServerBytes) {
        why = "a server message over 1 MB";
        return std::nullopt;
    }
    if (engine::JsonNestingBeyond(text, 2 * kMaxMessageDepth) != std::string_view::npos) {
        why = "a server message nested too deep";
        return std::nullopt;
    }
    std::string parseWhy;
    auto j = engine::ParseJson(text, &parseWhy);
    if (!j || !j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
        why = "a server message that is not a JSON object with a type";
        return std::nullopt;
    }
    ServerMessage m;
    // The type is copied out before the body is moved, because the move leaves *j without its
    // members.
    m.type = (*j)["type"].get<std::string>();
    m.body = std::move(*j);
    return m;
}

}  // namespace ludo::online
