// The game state as JSON, and read back with every field checked.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/core.hpp"

namespace ludo::rules {

using Json = nlohmann::json;

// Writes what cannot be worked out again: seats, turn, rules, path indices and the board. The cell
// of each piece and the occupied sets are left out, because FromJson rebuilds them through Place.
// Only the seats in play are written, so a two-seat game has two entries in "pieces" and in
// "paths", and FromJson holds both lists to that length.
Json ToJson(const State& s) {
    Json j;
    j["seats"] = static_cast<int>(s.seats);
    j["turn"] = static_cast<int>(s.turn);
    j["face"] = static_cast<int>(s.face);
    j["rollAgain"] = s.rollAgain;
    j["sixes"] = static_cast<int>(s.sixes);
    Json winners = Json::array();
    // The order is the finishing order and has to be kept: FromJson takes the first entry of a
    // quick game as the seat that ended it.
    for (int w = 0; w < s.winnerCount; ++w) winners.push_back(static_cast<int>(s.winners[w]));
    j["winners"] = winners;
    Json pieces = Json::array(), paths = Json::array();
    for (int seat = 0; seat < s.seats; ++seat) {
        Json seatPieces = Json::array(), path = Json::array();
        for (int i : s.index[seat]) seatPieces.push_back(i);
        for (int g : s.board.path[seat]) path.push_back(g);
        pieces.push_back(seatPieces);
        paths.push_back(path);
    }
    j["pieces"] = pieces;
    j["paths"] = paths;
    // The board's own safe cells are written even when the safeCells rule is off, so the board
    // reads back the same.
    Json safe = Json::array();
    for (int g = 0; g < kMaxCells; ++g)
        if (s.board.safe.Has(g)) safe.push_back(g);
    j["safe"] = safe;
    // A classic game's text is the same as before there were house rules.
    if (!(s.rules == Options{})) j["rules"] = ToJson(s.rules);
    return j;
}

// Each key here needs its match in OptionsFromJson, which refuses a key it does not know; a new
// option written only here would make its own saved games unreadable.
Json ToJson(const Options& o) {
    return Json{{"leaveOnOne", o.leaveOnOne},
                {"captureRollsAgain", o.captureRollsAgain},
                {"safeCells", o.safeCells},
                {"exactEnd", o.exactEnd},
                {"threeSixesLoseTurn", o.threeSixesLoseTurn},
                {"quick", static_cast<int>(o.quick)}};
}

std::optional<Options> OptionsFromJson(const Json& j, std::string& why) {
    if (!j.is_object()) {
        why = "the rules are not a JSON object";
        return std::nullopt;
    }
    Options o;
    // One table serves both passes below, the check for unknown keys and the reading, so a new
    // yes-or-no rule needs one new row.
    const std::pair<const char*, bool Options::*> flags[] = {{"leaveOnOne", &Options::leaveOnOne},
                                                             {"captureRollsAgain", &Options::captureRollsAgain},
                                                             {"safeCells", &Options::safeCells},
                                                             {"exactEnd", &Options::exactEnd},
                                                             {"threeSixesLoseTurn", &Options::threeSixesLoseTurn}};
    // Unknown keys are refused before a value is read. Otherwise a misspelt rule would count as
    // left out, and the game would quietly go on with the classic one.
    for (const auto& item : j.items()) {
        bool known = item.key() == "quick";
        for (const auto& f : flags) known |= item.key() == f.first;
        if (!known) {
            why = "the rules have no option \"" + item.key().substr(0, 40) + "\"";
            return std::nullopt;
        }
    }
    for (const auto& [key, member] : flags) {
        const auto it = j.find(key);
        if (it == j.end()) continue;  // an option left out keeps the classic rule
        // Only a JSON true or false will do: a 1 or a "true" in quotes is refused, not converted.
        if (!it->is_boolean()) {
            why = std::string("the rule \"") + key + "\" is not true or false";
            return std::nullopt;
        }
        o.*member = it->get<bool>();
    }
    if (const auto it = j.find("quick"); it != j.end()) {
        // The type is tested first because get would throw on a string or a list. A 2.0 is refused
        // too, since the library holds it as a floating-point number.
        if (!it->is_number_integer() || (it->get<long long>() != 0 && it->get<long long>() != 2 && it->get<long long>() != 4)) {
            why = "the rule \"quick\" is not 0, 2 or 4";
            return std::nullopt;
        }
        o.quick = static_cast<std::int8_t>(it->get<long long>());
    }
    return o;
}

namespace {

// A whole number in [lo, hi] under `key`, or a reason why not.
bool ReadInt(const Json& j, const char* key, int lo, int hi, int& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end()) {
        why = std::string("\"") + key + "\" is missing";
        return false;
    }
    if (!it->is_number_integer()) {
        why = std::string("\"") + key + "\" is not a whole number";
        return false;
    }
    const auto v = it->get<long long>();
    // The range is checked on the wide value, before the cast to int. Cast first, 4294967298 would
    // typically become 2 and pass as a seat count.
    if (v < lo || v > hi) {
        why = std::string("\"") + key + "\" is " + std::to_string(v) + ", not " + std::to_string(lo) + " to " +
              std::to_string(hi);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// An array of `count` whole numbers in [lo, hi] (any count when `count` is negative).
bool ReadInts(const Json& j, const std::string& what, int count, int lo, int hi, std::vector<int>& out,
              std::string& why) {
    // A null fails the is_array test, so a field missing from the state ends up with this message
    // as well.
    if (!j.is_array() || (count >= 0 && static_cast<int>(j.size()) != count)) {
        why = what + " is not a list" + (count >= 0 ? " of " + std::to_string(count) + " numbers" : std::string());
        return false;
    }
    out.clear();
    for (const Json& v : j) {
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
            why = what + " holds " + v.dump() + ", not a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi);
            return false;
        }
        out.push_back(static_cast<int>(v.get<long long>()));
    }
    return true;
}

}  // namespace

// The order of the steps matters: the seat count bounds the turn and the lists, a seat's path must
// be known before its pieces are placed, and the winners are checked against pieces already
// standing. The first failure sets the reason and drops the half-built state; on success the
// reason is left untouched.
std::optional<State> FromJson(const Json& j, std::string& why) {
    if (!j.is_object()) {
        why = "the game state is not a JSON object";
        return std::nullopt;
    }
    State s = NewGame(Board{}, 0);
    if (const auto it = j.find("rules"); it != j.end()) {
        const std::optional<Options> rules = OptionsFromJson(*it, why);
        if (!rules) return std::nullopt;
        s.rules = *rules;
    }
    int seats = 0, turn = 0, face = 0, sixes = 0;
    // The tests run from left to right and stop at the first failure, so the seat count is already
    // read when it bounds the turn: with 2 seats the turn may be 0 or 1.
    if (!ReadInt(j, "seats", 2, kMaxSeats, seats, why) || !ReadInt(j, "turn", 0, seats - 1, turn, why) ||
        !ReadInt(j, "face", 0, 6, face, why) || !ReadInt(j, "sixes", 0, kMostSixes, sixes, why))
        return std::nullopt;
    const auto again = j.find("rollAgain");
    if (again == j.end() || !again->is_boolean()) {
        why = "\"rollAgain\" is not true or false";
        return std::nullopt;
    }
    s.seats = static_cast<std::int8_t>(seats);
    s.turn = static_cast<std::int8_t>(turn);
    s.face = static_cast<std::int8_t>(face);
    s.sixes = static_cast<std::int16_t>(sixes);
    s.rollAgain = again->get<bool>();

    // Stands in for a missing key. It must outlive the lambda, which returns a reference to it,
    // and as a null it fails the list checks below.
    const Json none;
    auto field = [&](const char* key) -> const Json& {
        const auto it = j.find(key);
        return it == j.end() ? none : *it;
    };
    std::vector<int> values;
    const Json& pieces = field("pieces");
    const Json& paths = field("paths");
    // The exact length also keeps the indexing by seat in the loop below within the list.
    if (!pieces.is_array() || static_cast<int>(pieces.size()) != seats) {
        why = "\"pieces\" is not a list of one list per seat";
        return std::nullopt;
    }
    if (!paths.is_array() || static_cast<int>(paths.size()) != seats) {
        why = "\"paths\" is not a list of one path per seat";
        return std::nullopt;
    }
    for (int seat = 0; seat < seats; ++seat) {
        const std::string which = " of seat " + std::to_string(seat);
        if (!ReadInts(pieces[seat], "\"pieces\"" + which, kPiecesPerSeat, kAtHome, kDestination, values, why))
            return std::nullopt;
        // Copied because the next ReadInts clears the shared buffer to read the path.
        const std::vector<int> indices = values;
        if (!ReadInts(paths[seat], "\"paths\"" + which, kPathLength, 0, kMaxCells - 1, values, why))
            return std::nullopt;
        // The path goes in before Place, which looks up each cell in it. Cells stop at 127, so
        // they also fit the signed byte in which Place keeps them, with -1 for home.
        for (int p = 0; p < kPathLength; ++p) s.board.path[seat][p] = static_cast<std::uint8_t>(values[p]);
        for (int k = 0; k < kPiecesPerSeat; ++k) s.Place(seat, k, indices[k]);
    }
    if (!ReadInts(field("safe"), "\"safe\"", -1, 0, kMaxCells - 1, values, why)) return std::nullopt;
    for (int g : values) s.board.safe.Add(g);

    // Checked only now because it depends on both the placed pieces and the safe cells.
    if (const int g = CellNoGameShares(s); g >= 0) {
        why = "pieces of two seats share cell " + std::to_string(g) + ", which is not safe: no game leaves them so";
        return std::nullopt;
    }

    if (!ReadInts(field("winners"), "\"winners\"", -1, 0, seats - 1, values, why)) return std::nullopt;
    // One seat is always left unfinished, so four seats give at most three winners.
    if (static_cast<int>(values.size()) > seats - 1) {
        why = "\"winners\" lists more seats than can finish";
        return std::nullopt;
    }
    for (int w : values) {
        // IsWinner sees only the entries added so far, so in 1, 0, 1 the third is caught.
        if (s.IsWinner(w)) {
            why = "\"winners\" lists seat " + std::to_string(w) + " twice";
            return std::nullopt;
        }
        s.winners[s.winnerCount++] = static_cast<std::int8_t>(w);
    }
    if (s.rules.quick != 0) {
        // A quick game is over with its first seat home, which ranks every other seat but one.
        for (int seat = 0; seat < seats; ++seat) {
            // Before anyone has won this is false for each seat, so a seat that has already
            // finished is refused.
            const bool first = s.winnerCount > 0 && s.winners[0] == seat;
            if (HasFinished(s, seat) != first) {
                why = "seat " + std::to_string(seat) +
                      (first ? " is listed first without its pieces home" : " has its pieces home but is not listed first");
                return std::nullopt;
            }
        }
        // With four seats that means none or three entries. The return below skips the four-piece
        // check, which the seats ranked by distance would fail.
        if (s.winnerCount != 0 && s.winnerCount != seats - 1) {
            why = "\"winners\" of a quick game that is over do not rank every seat but the last";
            return std::nullopt;
        }
        return s;
    }
    // Every seat with four pieces on the destination is ranked right after its move, and only those.
    for (int seat = 0; seat < seats; ++seat) {
        // Together with the limit on winners, this refuses a state in which every seat has all its
        // pieces home.
        if (AllAtDestination(s, seat) != s.IsWinner(seat)) {
            why = "seat " + std::to_string(seat) +
                  (s.IsWinner(seat) ? " is listed as a winner without all its pieces home"
                                    : " has all its pieces home but is not listed as a winner");
            return std::nullopt;
        }
    }
    return s;
}

}  // namespace ludo::rules
