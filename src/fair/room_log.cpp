/*
 * Turns a room's log from JSON text into checked events, and writes such text back. ReadRoomLog
 * tests size and nesting before it parses, then reads the top-level fields, because the number of
 * seats and the house rules bound what ReadEvent accepts. Reader does the field checks: a fault
 * goes into why, and false travels up until the whole read gives nothing. One writer takes raw
 * event JSON and the other events already read; both share the same opening and put one event on a
 * line.
 */
#include "fair/room_log.hpp"

#include <nlohmann/json.hpp>

#include "engine/json.hpp"

namespace ludo::fair {

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "ludo room log";
constexpr int kVersion = 1;

// Kinds and room codes from the log end up in messages and on screen: short, and only letters,
// digits and underscores (no mark-up, no control characters).
bool ShortName(const Json& j, size_t most) {
    if (!j.is_string()) return false;
    const std::string& t = j.get_ref<const std::string&>();
    if (t.empty() || t.size() > most) return false;
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Checks the fields of one JSON object. It refers to the object and to the caller's why, so both
// must outlive it; where is the prefix that says in which event a fault lies.
struct Reader {
    const Json& j;
    std::string where;
    std::string& why;

    bool Fail(const std::string& what) {
        why = where + what;
        return false;
    }
    bool Int(const char* key, long long lo, long long hi, long long& out) {
        const auto it = j.find(key);
        if (it == j.end()) return Fail(std::string("\"") + key + "\" is missing");
        if (!it->is_number_integer()) return Fail(std::string("\"") + key + "\" is not a whole number");
        // A number too big for long long would wrap to a negative one, so an unsigned value above
        // hi becomes hi + 1 and fails the range test below: with hi 5, a 9 becomes 6. This needs
        // hi to be non-negative and below the type's maximum.
        const long long value = it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(hi)
                                    ? hi + 1
                                    : it->get<long long>();
        if (value < lo || value > hi)
            return Fail(std::string("\"") + key + "\" is not " + std::to_string(lo) + " to " + std::to_string(hi));
        out = value;
        return true;
    }
    bool Int(const char* key, int lo, int hi, int& out) {
        long long v = 0;
        if (!Int(key, static_cast<long long>(lo), static_cast<long long>(hi), v)) return false;
        out = static_cast<int>(v);
        return true;
    }
    bool Bytes(const char* key, Bytes32& out) {
        const auto it = j.find(key);
        if (it == j.end()) return Fail(std::string("\"") + key + "\" is missing");
        if (!it->is_string() || !FromHex(it->get_ref<const std::string&>(), out))
            return Fail(std::string("\"") + key + "\" is not 64 hexadecimal digits");
        return true;
    }
    bool Seats(const char* key, int seats, bool distinctRising, std::vector<int>& out) {
        const auto it = j.find(key);
        if (it == j.end()) return Fail(std::string("\"") + key + "\" is missing");
        if (!it->is_array() || it->size() > static_cast<size_t>(seats))
            return Fail(std::string("\"") + key + "\" is not a list of at most " + std::to_string(seats) + " seats");
        out.clear();
        for (const Json& s : *it) {
            if (!s.is_number_integer() || s.get<long long>() < 0 || s.get<long long>() >= seats)
                return Fail(std::string("\"") + key + "\" holds something that is not a seat");
            const int seat = s.get<int>();
            // Duplicates fail in either mode; order matters only with distinctRising. The list 2,
            // 0 passes as a finishing order but not as a dice key's seats, and 2, 2 passes as
            // neither.
            for (int o : out)
                if (o == seat || (distinctRising && o > seat))
                    return Fail(std::string("\"") + key + "\" does not list distinct seats in rising order");
            out.push_back(seat);
        }
        return true;
    }
};

// Fills only the fields of e that belong to its kind, so e must come in freshly made. seats bounds
// each seat number, which lets the check index its table of seats without a test of its own.
bool ReadEvent(const Json& j, size_t index, int seats, const rules::Options& logRules, LogEvent& e, std::string& why) {
    Reader r{j, "event " + std::to_string(index) + ": ", why};
    if (!j.is_object()) return r.Fail("not an object");
    const auto kind = j.find("kind");
    if (kind == j.end() || !ShortName(*kind, 64)) return r.Fail("\"kind\" is not a name of letters, digits and _");
    e.type = kind->get<std::string>();
    long long v = 0;
    if (!r.Int("version", 0, (1ll << 53), v)) return false;
    e.v = v;
    // Only now are kind and version known to be fit for a message; later faults name both.
    r.where = "event " + std::to_string(index) + " (version " + std::to_string(v) + ", " + e.type + "): ";
    const std::string& t = e.type;
    if (t == "seed_committed") {
        e.kind = EventKind::SeedCommit;
        return r.Bytes("commitment", e.commitment);
    }
    if (t == "dice_committed") {
        e.kind = EventKind::Commit;
        return r.Int("seat", 0, seats - 1, e.seat) && r.Bytes("commitment", e.commitment) &&
               r.Bytes("chainEnd", e.chainEnd);
    }
    if (t == "dice_revealed") {
        e.kind = EventKind::Reveal;
        return r.Int("seat", 0, seats - 1, e.seat) && r.Bytes("secret", e.secret);
    }
    if (t == "dice_key") {
        e.kind = EventKind::Key;
        // The check compares this list with one it builds in seat order, so rising order is
        // demanded here.
        return r.Seats("seats", seats, true, e.seats) && r.Bytes("key", e.key);
    }
    if (t == "rolled") {
        e.kind = EventKind::Roll;
        long long n = 0;
        if (!r.Int("n", 0, 0xFFFFFFFFll, n) || !r.Int("seat", 0, seats - 1, e.seat) || !r.Int("face", 1, 6, e.face))
            return false;
        e.n = static_cast<std::uint32_t>(n);
        const auto by = j.find("by");
        std::optional<RollBy> parsed;
        if (by == j.end() || !by->is_string() || !(parsed = RollByFromName(by->get_ref<const std::string&>())))
            return r.Fail("\"by\" is not \"seat\", \"bot\" or \"timer\"");
        e.by = *parsed;
        // The numbers drawn: the first, and the replacement of a third six.
        if (const auto draws = j.find("draws"); draws != j.end()) {
            // The size is tested before the first element is read. Only the first number is kept:
            // 6, 2 leaves drawn at 6, while an event without draws leaves it at its default.
            if (!draws->is_array() || draws->empty() || draws->size() > 2 || !(*draws)[0].is_number_integer() ||
                (*draws)[0].get<long long>() < 1 || (*draws)[0].get<long long>() > 6)
                return r.Fail("\"draws\" is not one or two numbers drawn");
            e.drawn = (*draws)[0].get<int>();
        }
        // A null link counts as no link, the same as a missing one.
        e.hasLink = j.contains("link") && !j["link"].is_null();
        return !e.hasLink || r.Bytes("link", e.link);
    }
    if (t == "moved") {
        e.kind = EventKind::Move;
        return r.Int("seat", 0, seats - 1, e.seat) && r.Int("piece", 0, rules::kPiecesPerSeat - 1, e.piece);
    }
    if (t == "game_over") {
        e.kind = EventKind::GameOver;
        return r.Seats("order", seats, false, e.seats);
    }
    if (t == "vacated") {
        e.kind = EventKind::Vacate;
        return r.Int("seat", 0, seats - 1, e.seat);
    }
    if (t == "seed_revealed") {
        e.kind = EventKind::Seed;
        return r.Bytes("seed", e.seed);
    }
    // An unknown kind is not an error: it keeps its name and version, and the check passes over
    // it.
    e.kind = EventKind::Other;
    if (t == "opened") {
        // The room's house rules as it opened: those the log names, which the check plays.
        rules::Options opened;
        if (const auto given = j.find("rules"); given != j.end()) {
            std::string rulesWhy;
            const std::optional<rules::Options> o = rules::OptionsFromJson(*given, rulesWhy);
            if (!o) return r.Fail("\"rules\": " + rulesWhy);
            opened = *o;
        }
        // Rules left out on either side count as the classic ones, so a log without rules matches
        // an opening without them. With a mismatch the replay would play by other rules than the
        // room did.
        if (!(opened == logRules)) return r.Fail("the room opened with other house rules than the log's \"rules\"");
    }
    return true;
}

}  // namespace

std::optional<RoomLog> ReadRoomLog(std::string_view text, std::string& why) {
    if (text.size() > kMaxRoomLogBytes) {
        why = "the log is larger than " + std::to_string(kMaxRoomLogBytes >> 20) + " MB";
        return std::nullopt;
    }
    // Both limits come before the parse, so a huge or deeply nested text never reaches the parser.
    if (engine::JsonNestingBeyond(text, kMaxRoomLogDepth) != std::string_view::npos) {
        why = "the log is nested deeper than " + std::to_string(kMaxRoomLogDepth) + " levels";
        return std::nullopt;
    }
    std::string parseWhy;
    const std::optional<Json> j = engine::ParseJson(text, &parseWhy);
    if (!j) {
        why = "the log is not JSON: " + parseWhy;
        return std::nullopt;
    }
    Reader top{*j, "", why};
    // The comma drops Fail's false once it has set why, and the function returns an empty
    // optional.
    if (!j->is_object()) return top.Fail("the log is not a JSON object"), std::nullopt;
    const auto format = j->find("format");
    if (format == j->end() || *format != kFormat) return top.Fail("\"format\" is not \"ludo room log\""), std::nullopt;
    int version = 0;
    if (!top.Int("version", kVersion, kVersion, version)) return std::nullopt;
    RoomLog log;
    // Read before the events, whose seat numbers must lie below it.
    if (!top.Int("seats", 2, rules::kMaxSeats, log.seats)) return std::nullopt;
    if (const auto given = j->find("rules"); given != j->end()) {
        std::string rulesWhy;
        const std::optional<rules::Options> o = rules::OptionsFromJson(*given, rulesWhy);
        if (!o) return top.Fail("\"rules\": " + rulesWhy), std::nullopt;
        log.rules = *o;
    }
    const auto room = j->find("room");
    if (room == j->end() || !ShortName(*room, kMaxRoomCode))
        return top.Fail("\"room\" is not a room code of 1 to 64 letters and digits"), std::nullopt;
    log.room = room->get<std::string>();
    const auto events = j->find("events");
    if (events == j->end() || !events->is_array()) return top.Fail("\"events\" is not a list"), std::nullopt;
    if (events->size() > kMaxRoomLogEvents)
        return top.Fail("the log has more than " + std::to_string(kMaxRoomLogEvents) + " events"), std::nullopt;
    log.events.resize(events->size());
    for (size_t i = 0; i < events->size(); ++i)
        if (!ReadEvent((*events)[i], i, log.seats, log.rules, log.events[i], why)) return std::nullopt;
    return log;
}

namespace {

bool Classic(const rules::Options& o) { return o == rules::Options{}; }

// The log's opening up to its list of events, which follow one a line. A classic game's log has
// no "rules", as before there were house rules.
std::string Opening(std::string_view room, int seats, const rules::Options& houseRules) {
    // The ordered kind keeps its keys as inserted, where plain nlohmann::json sorts them.
    nlohmann::ordered_json top;
    top["format"] = kFormat;
    top["version"] = kVersion;
    top["room"] = std::string(room);
    top["seats"] = seats;
    if (!Classic(houseRules)) top["rules"] = rules::ToJson(houseRules);
    std::string out = top.dump();
    // Four keys are always present, so a comma can follow: an opening that ends in "seats":4} goes
    // on as "seats":4,"events":[ and the caller adds the events and closes both brackets.
    out.pop_back();  // the closing brace
    return out + ",\"events\":[";
}

}  // namespace

std::string ExportRoomLog(std::string_view room, int seats, const std::vector<nlohmann::json>& events) {
    rules::Options houseRules;
    // The first opened event that carries rules decides; with none, the classic rules stand and
    // the opening leaves rules out.
    for (const Json& e : events)
        if (e.is_object() && e.contains("kind") && e["kind"] == "opened" && e.contains("rules")) {
            std::string why;
            houseRules = rules::OptionsFromJson(e["rules"], why).value_or(rules::Options{});
            break;
        }
    std::string out = Opening(room, seats, houseRules);
    bool first = true;
    for (const Json& e : events) {
        // A copy, because the caller's events must stay whole. The room goes from each event, as
        // the opening names it once.
        Json j = e;
        if (j.is_object()) j.erase("type"), j.erase("room");
        out += first ? "\n" : ",\n";
        first = false;
        out += j.dump();
    }
    // With no events this closes the list at once, which is still valid JSON.
    out += "\n]}\n";
    return out;
}

// Writes only what LogEvent holds, so fields the reader did not keep do not come back: an event of
// an unknown kind has just its version and kind.
std::string WriteRoomLog(const RoomLog& log) {
    std::string out = Opening(log.room, log.seats, log.rules);
    bool first = true;
    for (const LogEvent& e : log.events) {
        nlohmann::ordered_json j;
        j["version"] = e.v;
        j["kind"] = e.type;
        switch (e.kind) {
            case EventKind::SeedCommit: j["commitment"] = Hex(e.commitment); break;
            case EventKind::Commit:
                j["seat"] = e.seat, j["commitment"] = Hex(e.commitment), j["chainEnd"] = Hex(e.chainEnd);
                break;
            case EventKind::Reveal: j["seat"] = e.seat, j["secret"] = Hex(e.secret); break;
            case EventKind::Key: j["seats"] = e.seats, j["key"] = Hex(e.key); break;
            case EventKind::Roll:
                j["n"] = e.n, j["seat"] = e.seat, j["by"] = RollByName(e.by);
                if (e.hasLink) j["link"] = Hex(e.link);
                // Only the first number drawn is kept, so the list has one entry. A drawn of 0
                // means that no draws were given, and leaving the key out reads back the same.
                if (e.drawn) j["draws"] = std::vector<int>{e.drawn};
                j["face"] = e.face;
                break;
            case EventKind::Move: j["seat"] = e.seat, j["piece"] = e.piece; break;
            case EventKind::GameOver: j["order"] = e.seats; break;
            case EventKind::Seed: j["seed"] = Hex(e.seed); break;
            case EventKind::Vacate: j["seat"] = e.seat; break;
            case EventKind::Other:
                // The opening leaves classic rules out too. The reader refuses an opened event
                // whose rules differ from the log's, so the two must be written alike.
                if (e.type == "opened" && !Classic(log.rules)) j["rules"] = rules::ToJson(log.rules);
                break;
        }
        out += first ? "\n" : ",\n";
        first = false;
        out += j.dump();
    }
    out += "\n]}\n";
    return out;
}

}  // namespace ludo::fair
