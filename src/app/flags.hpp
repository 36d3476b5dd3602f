#pragma once
// Reading a command's flags, for every command (play, simulate and the tools). Each flag is
// declared with what it takes; Parse reads the arguments and stops at the first bad one with a
// message that names the flag and the value:
//
//   long long games = 1000;
//   Flags flags;
//   flags.Integer("--games", games, 1, 100'000'000);
//   flags.Path("--trace", tracePath);
//   if (!flags.Parse(args)) { fprintf(stderr, "ludo simulate: %s\n", flags.Error().c_str()); return 2; }
//
// Values follow their flag as the next argument or after '=' (`--games 5`, `--games=5`). Numbers
// are plain decimal: no spaces, no '+', no hex, no trailing text, and within the declared range.
// A flag whose value the command checks in words of its own is declared with Value. Every value
// shown in a message has its control bytes escaped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::app {

class Flags {
public:
    // How an argument that is no declared flag is refused: `unknown option "--x"`, or as the
    // tools say it, `unknown option --x`.
    enum class Unknown { Quoted, Plain };
    explicit Flags(Unknown unknown = Unknown::Quoted) : unknown_(unknown) {}

    // A flag without a value, e.g. --headless.
    void Switch(std::string name, bool& out);
    void Switch(std::string name, std::function<void()> given);
    // Any text; an empty value is refused unless `allowEmpty`.
    void Text(std::string name, std::string& out, bool allowEmpty = false);
    // A file or folder name; never empty.
    void Path(std::string name, std::filesystem::path& out);
    // A whole number from lo to hi.
    void Integer(std::string name, long long& out, long long lo, long long hi);
    void Integer(std::string name, int& out, int lo, int hi);
    // A whole number from 0 to 2^64 - 1 (a seed).
    void Unsigned(std::string name, std::uint64_t& out);
    void Unsigned(std::string name, std::optional<std::uint64_t>& out);
    // A finite decimal number from lo to hi.
    void Number(std::string name, double& out, double lo, double hi);
    // A value the command checks itself: `take` stores it and returns nothing, or returns the
    // whole message that refuses it.
    void Value(std::string name, std::function<std::string(const std::string& value)> take);

    // Reads every argument; false at the first bad one, with Error() saying which and why.
    // Arguments that are not flags are refused unless `positional` is given to collect them.
    bool Parse(const std::vector<std::string>& args, std::vector<std::string>* positional = nullptr);
    const std::string& Error() const { return error_; }
    // Whether the flag was given.
    bool Seen(const std::string& name) const;

private:
    struct Flag {
        std::string name;
        bool takesValue = true;
        // Stores the value; returns empty or what is wrong with it, either what the value needs
        // ("a whole number from 2 to 4") or, with `wholeMessage`, the message itself.
        std::function<std::string(const std::string&)> set;
        bool wholeMessage = false;
        bool seen = false;
    };
    void Add(std::string name, bool takesValue, std::function<std::string(const std::string&)> set,
             bool wholeMessage = false);
    Unknown unknown_;
    std::vector<Flag> flags_;
    std::string error_;
};

// The whole number `text` stands for, if it is one from lo to hi; otherwise nullopt and `error`
// says so, naming `flag` and the text: `--players "5" is not a whole number from 2 to 4`.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view flag, std::string_view text, std::uint64_t lo,
                                              std::uint64_t hi, std::string& error);

// `text` in double quotes with control bytes escaped, for messages about a value.
std::string QuotedValue(std::string_view text);

}  // namespace ludo::app
