#include "board_data/positions.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo {

namespace {
using Json = nlohmann::json;

// Tags for values that are no number: the start of an object or an array, and any other scalar.
struct ObjectStart {};
struct ArrayStart {};
struct OtherScalar {};

// A coordinate: any JSON number within float range. Integers convert to float directly, decimals
// through double, as the JSON library's own mapping does.
std::optional<float> AsCoordinate(Json::number_integer_t n) { return static_cast<float>(n); }
std::optional<float> AsCoordinate(Json::number_unsigned_t n) { return static_cast<float>(n); }
std::optional<float> AsCoordinate(Json::number_float_t d) {
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}
template <typename Other>
std::optional<float> AsCoordinate(const Other&) {
    return std::nullopt;
}

// A path entry: a JSON integer (not a decimal such as 2.0, not true) that fits an int.
std::optional<int> AsPathIndex(Json::number_integer_t n) {
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}
std::optional<int> AsPathIndex(Json::number_unsigned_t n) {
    if (n > static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(n);
}
template <typename Other>
std::optional<int> AsPathIndex(const Other&) {
    return std::nullopt;
}

// Collects {"KEY": [entries], ...} from parse events, without building a tree, and keeps what a
// parsed tree would mean: of repeated keys the last counts, and only the top object's KEY and an entry's
// own x and y matter. Entry is CustomVector (entries {"x": number, "y": number}) or int.
template <typename Entry>
class ArrayReader final : public nlohmann::json_sax<Json> {
public:
    ArrayReader(std::string_view key, std::vector<Entry>& out) : key_(key), out_(out) {}

    // Once the whole text has parsed: what is wrong with its shape, or empty when out holds the entries.
    std::string Problem(const char* entryKind) const {
        if (!topIsObject_) return "not a JSON object";
        const std::string key(key_);
        if (!found_) return "no \"" + key + "\" key";
        if (!isArray_) return "\"" + key + "\" is not an array";
        if (firstBad_ != kNone) return "entry " + std::to_string(firstBad_) + " of \"" + key + "\" is not " + entryKind;
        return {};
    }

    template <typename V>
    void Value(const V& v) {
        // Depth counts the containers around the value: 1 is a member of the top object, 2 an
        // entry of the wanted array, 3 a member of a point entry.
        switch (depth_) {
        case 0:
            topIsObject_ = std::is_same_v<V, ObjectStart>;
            break;
        case 1:
            if (keyIsWanted_) StartArray(std::is_same_v<V, ArrayStart>);
            break;
        case 2:
            if (inArray_) OnEntry(v);
            break;
        case 3:
            if constexpr (kPoints)
                if (inPoint_ && field_) *field_ = AsCoordinate(v);
            break;
        default:
            break;
        }
        if constexpr (std::is_same_v<V, ObjectStart> || std::is_same_v<V, ArrayStart>) ++depth_;
    }
    void EndObject() {
        if (--depth_ == 2 && inPoint_) EndPoint();
    }
    void EndArray() {
        if (--depth_ == 1) inArray_ = false;
    }
    void Key(std::string_view k) {
        if (depth_ == 1) {
            keyIsWanted_ = k == key_;
        } else if (depth_ == 3 && inPoint_) {
            field_ = k == "x" ? &x_ : k == "y" ? &y_ : nullptr;
        }
    }

    bool null() override { return Value(OtherScalar{}), true; }
    bool boolean(bool) override { return Value(OtherScalar{}), true; }
    bool number_integer(number_integer_t n) override { return Value(n), true; }
    bool number_unsigned(number_unsigned_t n) override { return Value(n), true; }
    bool number_float(number_float_t d, const string_t&) override { return Value(d), true; }
    bool string(string_t&) override { return Value(OtherScalar{}), true; }
    bool binary(binary_t&) override { return Value(OtherScalar{}), true; }
    bool start_object(std::size_t) override { return Value(ObjectStart{}), true; }
    bool start_array(std::size_t) override { return Value(ArrayStart{}), true; }
    bool end_object() override { return EndObject(), true; }
    bool end_array() override { return EndArray(), true; }
    bool key(string_t& k) override { return Key(k), true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr bool kPoints = std::is_same_v<Entry, CustomVector>;

    // The value of a KEY member: a later one replaces all an earlier one gave.
    void StartArray(bool isArray) {
        found_ = true;
        isArray_ = inArray_ = isArray;
        out_.clear();
        entries_ = 0;
        firstBad_ = kNone;
    }

    template <typename V>
    void OnEntry(const V& v) {
        const std::size_t index = entries_++;
        if constexpr (kPoints) {
            inPoint_ = std::is_same_v<V, ObjectStart>;
            x_ = y_ = std::nullopt;
            field_ = nullptr;
            if (!inPoint_) Bad(index);
        } else if (auto n = AsPathIndex(v)) {
            out_.push_back(*n);
        } else {
            Bad(index);
        }
    }

    void EndPoint() {
        inPoint_ = false;
        if constexpr (kPoints) {
            if (x_ && y_) {
                out_.emplace_back(engine::Vec2{*x_, *y_});
                return;
            }
        }
        Bad(entries_ - 1);
    }

    void Bad(std::size_t index) {
        if (firstBad_ == kNone) firstBad_ = index;
    }

    std::string_view key_;
    std::vector<Entry>& out_;
    int depth_ = 0;
    bool topIsObject_ = false;
    bool keyIsWanted_ = false;  // the last key of the top object is KEY
    bool found_ = false;
    bool isArray_ = false;
    bool inArray_ = false;  // inside the KEY array that counts so far
    bool inPoint_ = false;  // inside a point entry's object
    std::size_t entries_ = 0;
    std::size_t firstBad_ = kNone;
    std::optional<float> x_, y_;             // the point entry's coordinates so far
    std::optional<float>* field_ = nullptr;  // where the current member of a point entry goes
};

// A quick reading of the plain JSON the game's files are: strings of printable ASCII without
// escapes, numbers that convert without overflow, objects at top level, little nesting. It gives
// the same events the JSON library would, and gives up on anything else, well-formed or not, so
// that the library itself reads that text.
template <typename Reader>
class PlainJson {
public:
    PlainJson(std::string_view text, Reader& reader) : p_(text.data()), end_(text.data() + text.size()), reader_(reader) {}

    bool Read() {
        SkipSpace();
        if (p_ == end_ || *p_ != '{' || !Value(0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    // Deeper text goes to the library, whose parser keeps its own stack instead of recursing.
    static constexpr int kMaxDepth = 32;

    bool Value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return depth < kMaxDepth && Object(depth + 1);
        case '[':
            return depth < kMaxDepth && Array(depth + 1);
        case '"':
            ++p_;
            if (!String()) return false;
            reader_.Value(OtherScalar{});
            return true;
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            return Number();
        }
    }

    bool Object(int depth) {
        ++p_;
        reader_.Value(ObjectStart{});
        SkipSpace();
        if (Eat('}')) return reader_.EndObject(), true;
        for (;;) {
            if (!Eat('"')) return false;
            const auto key = String();
            if (!key) return false;
            reader_.Key(*key);
            SkipSpace();
            if (!Eat(':')) return false;
            SkipSpace();
            if (!Value(depth)) return false;
            SkipSpace();
            if (Eat('}')) return reader_.EndObject(), true;
            if (!Eat(',')) return false;
            SkipSpace();
        }
    }

    bool Array(int depth) {
        ++p_;
        reader_.Value(ArrayStart{});
        SkipSpace();
        if (Eat(']')) return reader_.EndArray(), true;
        for (;;) {
            if (!Value(depth)) return false;
            SkipSpace();
            if (Eat(']')) return reader_.EndArray(), true;
            if (!Eat(',')) return false;
            SkipSpace();
        }
    }

    // The rest of a string after its opening quote; nothing for escapes and bytes outside 0x20..0x7E.
    std::optional<std::string_view> String() {
        const char* start = p_;
        for (; p_ != end_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') return std::string_view(start, static_cast<std::size_t>(p_++ - start));
            if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
        }
        return std::nullopt;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        reader_.Value(OtherScalar{});
        return true;
    }

    // JSON's number grammar, then the library's types: integers without fraction or exponent are
    // unsigned, or signed when negative; the rest are doubles. Those that would overflow are left to it.
    bool Number() {
        const char* start = p_;
        Eat('-');
        if (Eat('0')) {
        } else if (!Digits()) {
            return false;
        }
        bool integer = true;
        if (Eat('.')) {
            integer = false;
            if (!Digits()) return false;
        }
        if (Eat('e') || Eat('E')) {
            integer = false;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        if (integer && *start == '-') return Convert<Json::number_integer_t>(start);
        if (integer) return Convert<Json::number_unsigned_t>(start);
        return Convert<Json::number_float_t>(start);
    }

    template <typename N>
    bool Convert(const char* start) {
        N n{};
        const auto [ptr, ec] = std::from_chars(start, p_, n);
        if (ec != std::errc() || ptr != p_) return false;
        if constexpr (std::is_floating_point_v<N>)
            if (!std::isfinite(n)) return false;
        reader_.Value(n);
        return true;
    }

    bool Digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    bool Eat(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    const char* p_;
    const char* end_;
    Reader& reader_;
};

template <typename Record, typename Entry>
std::optional<Record> Load(const engine::IResources& res, const std::string& name, std::vector<Entry> Record::*entries,
                           const char* key, const char* entryKind) {
    const std::string resource = kPositionsFolder + name;
    auto text = res.Text(resource);
    if (!text) {
        engine::Log("Could not read position resource \"" + resource + "\": missing");
        return std::nullopt;
    }
    // The shipped files take the quick reading; any other text the library reads afresh.
    Record record;
    ArrayReader<Entry> quick(key, record.*entries);
    std::string problem;
    if (PlainJson(*text, quick).Read()) {
        problem = quick.Problem(entryKind);
    } else {
        record = Record{};
        ArrayReader<Entry> full(key, record.*entries);
        problem = Json::sax_parse(*text, &full) ? full.Problem(entryKind) : "not well-formed JSON";
    }
    if (!problem.empty()) {
        engine::Log("Could not read position resource \"" + resource + "\": " + problem);
        return std::nullopt;
    }
    return record;
}
}  // namespace

std::optional<HomePositionsOnBoard> LoadHomePositions(const engine::IResources& res, const std::string& name) {
    return Load(res, name, &HomePositionsOnBoard::homePositions, "homePositions", "a point with numbers x and y");
}

std::optional<MovablePositionsOnBoard> LoadMovablePositions(const engine::IResources& res, const std::string& name) {
    return Load(res, name, &MovablePositionsOnBoard::movablePositions, "movablePositions", "a point with numbers x and y");
}

std::optional<PlayerPath> LoadPlayerPath(const engine::IResources& res, const std::string& name) {
    return Load(res, name, &PlayerPath::movablePositionIndex, "movablePositionIndex", "a 32-bit integer");
}

}  // namespace ludo
