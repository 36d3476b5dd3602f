#include "board_data/positions.hpp"

#include <algorithm>
#include <array>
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

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// What a reading found of {"KEY": [entries], ...}, apart from the entries themselves.
struct Shape {
    bool topIsObject = false;
    bool found = false;
    bool isArray = false;
    std::size_t firstBad = kNoEntry;

    // What is wrong with the text's shape, or empty when the entries are all there.
    std::string Problem(std::string_view keyView, const char* entryKind) const {
        if (topIsObject && found && isArray && firstBad == kNoEntry) return {};
        if (!topIsObject) return "not a JSON object";
        const std::string key(keyView);
        if (!found) return "no \"" + key + "\" key";
        if (!isArray) return "\"" + key + "\" is not an array";
        if (firstBad != kNoEntry) return "entry " + std::to_string(firstBad) + " of \"" + key + "\" is not " + entryKind;
        return {};
    }
    // The value of a KEY member: a later one replaces all an earlier one gave.
    void StartKey(bool array) {
        found = true;
        isArray = array;
        firstBad = kNoEntry;
    }
    void Bad(std::size_t index) {
        if (firstBad == kNoEntry) firstBad = index;
    }
};

// Collects {"KEY": [entries], ...} from the JSON library's parse events, without building a tree,
// and keeps what a parsed tree would mean: of repeated keys the last counts, and only the top
// object's KEY and an entry's own x and y matter. Entry is CustomVector (entries {"x": number,
// "y": number}) or int.
template <typename Entry>
class ArrayReader final : public nlohmann::json_sax<Json> {
public:
    ArrayReader(std::string_view key, std::vector<Entry>& out) : key_(key), out_(out) {}

    // Once the whole text has parsed: what is wrong with its shape, or empty when out holds the entries.
    std::string Problem(const char* entryKind) const { return shape_.Problem(key_, entryKind); }

    bool null() override { return Value(OtherScalar{}), true; }
    bool boolean(bool) override { return Value(OtherScalar{}), true; }
    bool number_integer(number_integer_t n) override { return Value(n), true; }
    bool number_unsigned(number_unsigned_t n) override { return Value(n), true; }
    bool number_float(number_float_t d, const string_t&) override { return Value(d), true; }
    bool string(string_t&) override { return Value(OtherScalar{}), true; }
    bool binary(binary_t&) override { return Value(OtherScalar{}), true; }
    bool start_object(std::size_t) override { return Value(ObjectStart{}), true; }
    bool start_array(std::size_t) override { return Value(ArrayStart{}), true; }
    bool end_object() override {
        if (--depth_ == 2 && inPoint_) EndPoint();
        return true;
    }
    bool end_array() override {
        if (--depth_ == 1) inArray_ = false;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            keyIsWanted_ = k == key_;
        } else if (depth_ == 3 && inPoint_) {
            field_ = k == "x" ? &x_ : k == "y" ? &y_ : nullptr;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static constexpr bool kPoints = std::is_same_v<Entry, CustomVector>;

    template <typename V>
    void Value(const V& v) {
        // Depth counts the containers around the value: 1 is a member of the top object, 2 an
        // entry of the wanted array, 3 a member of a point entry.
        switch (depth_) {
        case 0:
            shape_.topIsObject = std::is_same_v<V, ObjectStart>;
            break;
        case 1:
            if (keyIsWanted_) {
                inArray_ = std::is_same_v<V, ArrayStart>;
                shape_.StartKey(inArray_);
                out_.clear();
                entries_ = 0;
            }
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

    template <typename V>
    void OnEntry(const V& v) {
        const std::size_t index = entries_++;
        if constexpr (kPoints) {
            inPoint_ = std::is_same_v<V, ObjectStart>;
            x_ = y_ = std::nullopt;
            field_ = nullptr;
            if (!inPoint_) shape_.Bad(index);
        } else if (auto n = AsPathIndex(v)) {
            out_.push_back(*n);
        } else {
            shape_.Bad(index);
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
        shape_.Bad(entries_ - 1);
    }

    std::string_view key_;
    std::vector<Entry>& out_;
    Shape shape_;
    int depth_ = 0;
    bool keyIsWanted_ = false;  // the last key of the top object is KEY
    bool inArray_ = false;      // inside the KEY array that counts so far
    bool inPoint_ = false;      // inside a point entry's object
    std::size_t entries_ = 0;
    std::optional<float> x_, y_;             // the point entry's coordinates so far
    std::optional<float>* field_ = nullptr;  // where the current member of a point entry goes
};

// A number as the JSON library types it: integers without fraction or exponent are unsigned, or
// signed when negative; the rest are doubles.
struct Number {
    enum Kind { kUnsigned, kSigned, kFloat } kind;
    std::uint64_t u;
    std::int64_t i;
    double d;
};

// Powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number from start to end by from_chars, for those the quick conversion does not take.
[[gnu::cold]] [[gnu::noinline]] bool ConvertSlowly(const char* start, const char* end, Number& n) {
    const bool integer = std::find_if(start, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
    std::from_chars_result r;
    if (integer && *start == '-') {
        n.kind = Number::kSigned;
        r = std::from_chars(start, end, n.i);
    } else if (integer) {
        n.kind = Number::kUnsigned;
        r = std::from_chars(start, end, n.u);
    } else {
        n.kind = Number::kFloat;
        r = std::from_chars(start, end, n.d);
        if (r.ec == std::errc() && !std::isfinite(n.d)) return false;
    }
    return r.ec == std::errc() && r.ptr == end;
}

// The bytes a quick string takes as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7E; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline const char* SkipSpace(const char* p) {
    if (static_cast<unsigned char>(*p) > ' ') return p;  // the usual case: no space at all
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    return p;
}

// A quick reading of the plain JSON the game's files are: strings of printable ASCII without
// escapes, numbers that convert without overflow, objects at top level, little nesting. It collects
// what ArrayReader would from the same text, and gives up on anything else, well-formed or not, so
// that the library itself reads that text. The text's terminating NUL ends every scan, as no token
// holds one. Each step takes the position and gives the one after what it read, or null to give up.
template <typename Entry>
class QuickReader {
public:
    QuickReader(const std::string& text, std::string_view key, std::vector<Entry>& out)
        : text_(text), end_(text.c_str() + text.size()), key_(key), out_(out) {}

    const Shape& shape() const { return shape_; }

    bool Read() {
        const char* p = SkipSpace(text_.c_str());
        if (*p != '{') return false;
        shape_.topIsObject = true;
        p = SkipSpace(p + 1);
        if (*p != '}') {
            for (;;) {
                std::string_view key;
                if (!(p = Key(p, key))) return false;
                if (!(p = key == key_ ? Wanted(p) : Skip(p, 1))) return false;
                p = SkipSpace(p);
                if (*p == '}') break;
                if (*p != ',') return false;
                p = SkipSpace(p + 1);
            }
        }
        return SkipSpace(p + 1) == end_;
    }

private:
    static constexpr bool kPoints = std::is_same_v<Entry, CustomVector>;
    // Deeper text goes to the library, whose parser keeps its own stack instead of recursing.
    static constexpr int kMaxDepth = 32;
    // The shortest an entry can be with the comma after it: {"x":0,"y":0}, or one digit.
    static constexpr std::size_t kLeastEntryBytes = kPoints ? 14 : 2;
    static constexpr std::size_t kMostReserved = 256;

    // The value of a KEY member. Depth 2 below is an entry of its array, 3 a member of a point entry.
    const char* Wanted(const char* p) {
        const bool array = *p == '[';
        shape_.StartKey(array);
        out_.clear();
        if (!array) return Skip(p, 1);
        // Room for as many entries as the rest of the text could hold, within reason.
        out_.reserve(std::min(static_cast<std::size_t>(end_ - p) / kLeastEntryBytes, kMostReserved));
        p = SkipSpace(p + 1);
        if (*p == ']') return p + 1;
        for (std::size_t index = 0;; ++index) {
            if (!(p = OneEntry(p, index))) return nullptr;
            p = SkipSpace(p);
            if (*p == ']') return p + 1;
            if (*p != ',') return nullptr;
            p = SkipSpace(p + 1);
        }
    }

    const char* OneEntry(const char* p, std::size_t index) {
        if constexpr (kPoints) {
            if (*p != '{') return shape_.Bad(index), Skip(p, 2);
            return Point(p, index);
        } else {
            if (*p != '-' && !IsDigit(*p)) return shape_.Bad(index), Skip(p, 2);
            Number n;
            if (!(p = ReadNumber(p, n))) return nullptr;
            if (n.kind == Number::kUnsigned && n.u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                out_.push_back(static_cast<int>(n.u));
            } else if (n.kind == Number::kSigned && n.i >= std::numeric_limits<int>::min()) {
                out_.push_back(static_cast<int>(n.i));
            } else {
                shape_.Bad(index);
            }
            return p;
        }
    }

    // A point entry's object; of repeated x or y members the last counts.
    const char* Point(const char* p, std::size_t index) {
        p = SkipSpace(p + 1);
        bool hasX = false, hasY = false;
        float x = 0, y = 0;
        if (*p != '}') {
            for (;;) {
                std::string_view key;
                if (!(p = Key(p, key))) return nullptr;
                const bool isX = key.size() == 1 && key[0] == 'x';
                if (isX || (key.size() == 1 && key[0] == 'y')) {
                    if (*p == '-' || IsDigit(*p)) {
                        p = Coordinate(p, isX ? hasX : hasY, isX ? x : y);
                    } else {
                        (isX ? hasX : hasY) = false;
                        p = Skip(p, 3);
                    }
                } else {
                    p = Skip(p, 3);
                }
                if (!p) return nullptr;
                p = SkipSpace(p);
                if (*p == '}') break;
                if (*p != ',') return nullptr;
                p = SkipSpace(p + 1);
            }
        }
        if (hasX && hasY) {
            out_.emplace_back(engine::Vec2{x, y});
        } else {
            shape_.Bad(index);
        }
        return p + 1;
    }

    // A number as a coordinate: any within float range. Integers convert to float directly,
    // decimals through double, as the JSON library's own mapping does.
    static const char* Coordinate(const char* p, bool& has, float& out) {
        Number n;
        if (!(p = ReadNumber(p, n))) return nullptr;
        switch (n.kind) {
        case Number::kUnsigned:
            out = static_cast<float>(n.u);
            has = true;
            break;
        case Number::kSigned:
            out = static_cast<float>(n.i);
            has = true;
            break;
        case Number::kFloat:
            has = std::fabs(n.d) <= std::numeric_limits<float>::max();
            if (has) out = static_cast<float>(n.d);
            break;
        }
        return p;
    }

    // Any value, checked but not kept; depth counts the containers around it.
    static const char* Skip(const char* p, int depth) {
        switch (*p) {
        case '{':
            if (depth >= kMaxDepth) return nullptr;
            p = SkipSpace(p + 1);
            if (*p == '}') return p + 1;
            for (;;) {
                std::string_view key;
                if (!(p = Key(p, key)) || !(p = Skip(p, depth + 1))) return nullptr;
                p = SkipSpace(p);
                if (*p == '}') return p + 1;
                if (*p != ',') return nullptr;
                p = SkipSpace(p + 1);
            }
        case '[':
            if (depth >= kMaxDepth) return nullptr;
            p = SkipSpace(p + 1);
            if (*p == ']') return p + 1;
            for (;;) {
                if (!(p = Skip(p, depth + 1))) return nullptr;
                p = SkipSpace(p);
                if (*p == ']') return p + 1;
                if (*p != ',') return nullptr;
                p = SkipSpace(p + 1);
            }
        case '"': {
            std::string_view s;
            return String(p + 1, s);
        }
        case 't':
            return Literal(p, "true");
        case 'f':
            return Literal(p, "false");
        case 'n':
            return Literal(p, "null");
        default:
            return SkipNumber(p);
        }
    }

    // A number outside the entries, checked but not kept.
    [[gnu::noinline]] static const char* SkipNumber(const char* p) {
        Number n;
        return ReadNumber(p, n);
    }

    // A member's key, its colon and the space up to its value.
    static const char* Key(const char* p, std::string_view& key) {
        if (*p != '"' || !(p = String(p + 1, key))) return nullptr;
        p = SkipSpace(p);
        if (*p != ':') return nullptr;
        return SkipSpace(p + 1);
    }

    // The rest of a string after its opening quote; null for escapes and bytes outside 0x20..0x7E.
    static const char* String(const char* p, std::string_view& s) {
        const char* start = p;
        while (kPlainByte[static_cast<unsigned char>(*p)]) ++p;
        if (*p != '"') return nullptr;
        s = std::string_view(start, static_cast<std::size_t>(p - start));
        return p + 1;
    }

    // The NUL after the text stops the comparison before it could run past.
    static const char* Literal(const char* p, const char* word) {
        for (; *word; ++p, ++word)
            if (*p != *word) return nullptr;
        return p;
    }

    // JSON's number grammar, then the library's types. Those that would overflow are left to it.
    // Up to 19 digits accumulate without overflow; a decimal of at most 2^53 with a power of ten
    // to 10^22 is one exact multiplication or division, so rounds as from_chars does. Anything
    // else converts through from_chars.
    [[gnu::always_inline]] static const char* ReadNumber(const char* p, Number& n) {
        const char* start = p;
        const bool negative = *p == '-';
        p += negative;
        const char* digits = p;
        std::uint64_t mantissa = 0;
        if (*p == '0') {
            ++p;
        } else if (IsDigit(*p)) {
            do mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
            while (IsDigit(*p));
        } else {
            return nullptr;
        }
        const std::ptrdiff_t intDigits = p - digits;
        if (*p != '.' && *p != 'e' && *p != 'E') {
            if (intDigits > 19) return ConvertSlowly(start, p, n) ? p : nullptr;
            if (!negative) {
                n.kind = Number::kUnsigned;
                n.u = mantissa;
                return p;
            }
            if (mantissa > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return nullptr;
            n.kind = Number::kSigned;
            n.i = static_cast<std::int64_t>(0 - mantissa);
            return p;
        }
        std::ptrdiff_t fracDigits = 0;
        if (*p == '.') {
            const char* frac = ++p;
            while (IsDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
            fracDigits = p - frac;
            if (fracDigits == 0) return nullptr;
        }
        int exponent = 0;
        if (*p == 'e' || *p == 'E') {
            ++p;
            const bool negativeExponent = *p == '-';
            if (*p == '+' || *p == '-') ++p;
            if (!IsDigit(*p)) return nullptr;
            do {
                if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
                ++p;
            } while (IsDigit(*p));
            if (negativeExponent) exponent = -exponent;
        }
        const std::ptrdiff_t tens = exponent - fracDigits;
        if (intDigits + fracDigits > 19 || mantissa > (std::uint64_t{1} << 53) || tens < -22 || tens > 22)
            return ConvertSlowly(start, p, n) ? p : nullptr;
        const double m = static_cast<double>(mantissa);
        const double d = tens < 0 ? m / kExactTens[-tens] : m * kExactTens[tens];
        n.kind = Number::kFloat;
        n.d = negative ? -d : d;
        return p;
    }

    const std::string& text_;
    const char* end_;
    std::string_view key_;
    std::vector<Entry>& out_;
    Shape shape_;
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
    QuickReader<Entry> quick(*text, key, record.*entries);
    std::string problem;
    if (quick.Read()) {
        problem = quick.shape().Problem(key, entryKind);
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

std::string HomePositionsProblem(const HomePositionsOnBoard& home) {
    // Pieces 0 to 3 wait on the first four spots; more are never read.
    return home.homePositions.size() < 4 ? "has fewer than 4 home spots" : "";
}

std::string PlayerPathProblem(const PlayerPath& path, std::size_t cellCount) {
    // Path indices 0 (the start cell) to 56 (the destination), each a cell of the board.
    constexpr std::size_t kPathLength = 57;
    bool ok = path.movablePositionIndex.size() == kPathLength;
    for (int g : path.movablePositionIndex) ok = ok && g >= 0 && static_cast<std::size_t>(g) < cellCount;
    return ok ? "" : "is not a path of 57 board cells";
}

}  // namespace ludo
