/*
 * Turns a command's argument list into typed variables. Each declaring method wraps its target in
 * a setter that checks the text and returns an empty string, or words for what is wrong; Add
 * stores it, and Parse finds the flag by name, extracts its value and runs the setter. Targets are
 * held by reference, so they must outlive the calls to Parse. A refused value leaves its own
 * target unchanged, but flags read before it have already been stored.
 */
#include "app/flags.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/log.hpp"

namespace ludo::app {

namespace {

// Succeeds only when the whole text is used up: "5x" stops at the x and fails, and a number too
// large for T fails through ec.
template <typename T>
bool FromText(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

std::string Range(const char* what, long long lo, long long hi) {
    return std::string(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// %g keeps six significant digits and drops trailing zeros, so 0.5 prints as 0.5 and 1000000 as
// 1e+06.
std::string Format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Control bytes are escaped first, then inner quotes get a backslash: a"b becomes "a\"b".
std::string QuotedValue(std::string_view text) {
    std::string out = "\"";
    for (char c : engine::Printable(text)) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::optional<std::uint64_t> ParseWholeNumber(std::string_view flag, std::string_view text, std::uint64_t lo,
                                              std::uint64_t hi, std::string& error) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign, no space and no base prefix: only digits.
    const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
    // The first character is tested before the conversion; the end test then catches what follows
    // the digits, so "4x" is refused although 4 was read.
    const auto [ptr, ec] = digits ? std::from_chars(text.data(), end, value) : std::from_chars_result{text.data(), std::errc::invalid_argument};
    if (!digits || ec != std::errc() || ptr != end || value < lo || value > hi) {
        error = std::string(flag) + " " + QuotedValue(text) + " is not a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi);
        return std::nullopt;
    }
    return value;
}

void Flags::Add(std::string name, bool takesValue, std::function<std::string(const std::string&)> set,
                bool wholeMessage) {
    // The seen field is left at its default of false until Parse accepts the flag.
    flags_.push_back({std::move(name), takesValue, std::move(set), wholeMessage});
}

void Flags::Switch(std::string name, bool& out) {
    Add(std::move(name), false, [&out](const std::string&) {
        out = true;
        return std::string();
    });
}

// The callback runs during Parse, as soon as the flag is reached, not after the whole line has
// been checked.
void Flags::Switch(std::string name, std::function<void()> given) {
    Add(std::move(name), false, [given = std::move(given)](const std::string&) {
        given();
        return std::string();
    });
}

void Flags::Text(std::string name, std::string& out, bool allowEmpty) {
    Add(std::move(name), true, [&out, allowEmpty](const std::string& v) {
        if (v.empty() && !allowEmpty) return std::string("a value that is not empty");
        out = v;
        return std::string();
    });
}

void Flags::Path(std::string name, std::filesystem::path& out) {
    Add(std::move(name), true, [&out](const std::string& v) {
        if (v.empty()) return std::string("a file name, not an empty one");
        out = v;
        return std::string();
    });
}

void Flags::Integer(std::string name, long long& out, long long lo, long long hi) {
    Add(std::move(name), true, [&out, lo, hi](const std::string& v) {
        long long n = 0;
        // Overflow, stray text and a number out of range all give the same answer. Parse puts the
        // flag and value before it, as in --games "0": needs a whole number from 1 to 9.
        if (!FromText(v, n) || n < lo || n > hi) return Range("a whole number", lo, hi);
        out = n;
        return std::string();
    });
}

void Flags::Integer(std::string name, int& out, int lo, int hi) {
    Add(std::move(name), true, [&out, lo, hi](const std::string& v) {
        int n = 0;
        if (!FromText(v, n) || n < lo || n > hi) return Range("a whole number", lo, hi);
        out = n;
        return std::string();
    });
}

void Flags::Unsigned(std::string name, std::uint64_t& out) {
    Add(std::move(name), true, [&out](const std::string& v) {
        std::uint64_t n = 0;
        if (!FromText(v, n)) return std::string("a whole number from 0 to 18446744073709551615");
        out = n;
        return std::string();
    });
}

// The optional stays as it was when the flag is absent, so a caller can tell no seed from a seed
// of 0.
void Flags::Unsigned(std::string name, std::optional<std::uint64_t>& out) {
    Add(std::move(name), true, [&out](const std::string& v) {
        std::uint64_t n = 0;
        if (!FromText(v, n)) return std::string("a whole number from 0 to 18446744073709551615");
        out = n;
        return std::string();
    });
}

void Flags::Number(std::string name, double& out, double lo, double hi) {
    Add(std::move(name), true, [&out, lo, hi](const std::string& v) {
        double n = 0;
        // from_chars also reads "inf" and "nan". A NaN compares false with both bounds, so the
        // range test alone would let it through.
        if (!FromText(v, n) || !std::isfinite(n) || n < lo || n > hi)
            return "a number from " + Format(lo) + " to " + Format(hi);
        out = n;
        return std::string();
    });
}

// The last argument sets wholeMessage, so Parse passes on the words of `take` without a prefix.
void Flags::Value(std::string name, std::function<std::string(const std::string&)> take) {
    Add(std::move(name), true, std::move(take), true);
}

bool Flags::Seen(const std::string& name) const {
    for (const auto& f : flags_)
        if (f.name == name) return f.seen;
    return false;
}

bool Flags::Parse(const std::vector<std::string>& args, std::vector<std::string>* positional) {
    error_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments that start with "--" are split at '=', so a positional such as a=b stays
        // whole. For --games=5 the name is --games and the value 5; with no '=', npos makes substr
        // take everything.
        const size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, eq);
        Flag* flag = nullptr;
        for (auto& f : flags_)
            if (f.name == name) flag = &f;
        if (!flag) {
            // Even where positionals are collected, anything starting with '-' is refused as an
            // unknown option, a lone "-" included. An empty argument counts as positional.
            if (positional && (arg.empty() || arg[0] != '-')) {
                positional->push_back(arg);
                continue;
            }
            error_ = "unknown option " + (unknown_ == Unknown::Quoted ? QuotedValue(arg) : engine::Printable(arg));
            return false;
        }
        std::string value;
        if (!flag->takesValue) {
            // An '=' is refused even with nothing after it, so --headless= fails too.
            if (eq != std::string::npos) {
                error_ = name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, which lets negative numbers
            // through, and the index moves on so that it is not read again as a flag.
            value = args[++i];
        } else {
            error_ = name + " needs a value";
            return false;
        }
        if (auto wrong = flag->set(value); !wrong.empty()) {
            error_ = flag->wholeMessage ? std::move(wrong) : name + " " + QuotedValue(value) + ": needs " + wrong;
            return false;
        }
        // Set only after the setter accepts, so Seen stays false for a flag whose one value was
        // refused.
        flag->seen = true;
    }
    return true;
}

}  // namespace ludo::app
