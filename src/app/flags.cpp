#include "app/flags.hpp"

#include <charconv>

namespace ludo::app {

namespace {
// The text as given, quoted, with anything unprintable shown as an escape.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
}  // namespace

std::optional<std::uint64_t> ParseWholeNumber(std::string_view flag, std::string_view text, std::uint64_t lo,
                                              std::uint64_t hi, std::string& error) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign, no space and no base prefix: only digits.
    const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
    const auto [ptr, ec] = digits ? std::from_chars(text.data(), end, value) : std::from_chars_result{text.data(), std::errc::invalid_argument};
    if (!digits || ec != std::errc() || ptr != end || value < lo || value > hi) {
        error = std::string(flag) + " " + Quoted(text) + " is not a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return std::nullopt;
    }
    return value;
}

bool FlagReader::Next() {
    if (!error_.empty()) return false;
    if (started_) ++at_;
    started_ = true;
    return at_ < args_.size();
}

const std::string* FlagReader::TakeValue() {
    if (at_ + 1 >= args_.size()) {
        error_ = Name() + " needs a value";
        return nullptr;
    }
    return &args_[++at_];
}

bool FlagReader::Text(std::string& out) {
    const std::string& flag = Name();
    const std::string* value = TakeValue();
    if (!value) return false;
    if (value->empty()) {
        error_ = flag + " needs a value, not an empty text";
        return false;
    }
    out = *value;
    return true;
}

bool FlagReader::Number(std::uint64_t lo, std::uint64_t hi, std::uint64_t& out) {
    const std::string& flag = Name();
    const std::string* value = TakeValue();
    if (!value) return false;
    const auto parsed = ParseWholeNumber(flag, *value, lo, hi, error_);
    if (!parsed) return false;
    out = *parsed;
    return true;
}

void FlagReader::Unknown() { error_ = "unknown option " + Quoted(Name()); }

}  // namespace ludo::app
