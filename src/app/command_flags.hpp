#pragma once
// A command's flags, declared with what each takes, so that a bad value is refused with a message
// that names the flag and the value:
//
//   long long games = 1000;
//   Flags flags;
//   flags.Integer("--games", games, 1, 100'000'000);
//   flags.Path("--trace", tracePath);
//   if (!flags.Parse(args)) { fprintf(stderr, "ludo simulate: %s\n", flags.Error().c_str()); return 2; }
//
// Values follow their flag as the next argument or after '=' (`--games 5`, `--games=5`). Numbers
// are plain decimal: no spaces, no '+', no hex, no trailing text, and within the declared range.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ludo::app {

class Flags {
public:
    // A flag without a value, e.g. --headless.
    void Switch(std::string name, bool& out);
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
        // Stores the value; returns empty or what is wrong with it ("a whole number from 2 to 4").
        std::function<std::string(const std::string&)> set;
        bool seen = false;
    };
    void Add(std::string name, bool takesValue, std::function<std::string(const std::string&)> set);
    std::vector<Flag> flags_;
    std::string error_;
};

// `text` in double quotes with control bytes escaped, for messages about a value.
std::string QuotedValue(const std::string& text);

}  // namespace ludo::app
