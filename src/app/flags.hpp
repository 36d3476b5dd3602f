#pragma once
// Reading a command's flags: "--name value" pairs and bare switches, with whole-number values
// checked strictly (digits only: no sign, space or trailing text) and every refusal naming the flag
// and the value as given.
//
//   app::FlagReader flags(args);
//   while (flags.Next()) {
//       if (flags.Is("--games")) { if (!flags.Number(1, 1000, games)) break; }
//       else if (flags.Is("--trace")) { if (!flags.Text(path)) break; }
//       else { flags.Unknown(); break; }
//   }
//   if (!flags.Error().empty()) ...  // e.g. `--players "5" is not a whole number from 2 to 4`
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ludo::app {

// The whole number `text` stands for, if it is one from lo to hi; otherwise nullopt and `error`
// says so, naming `flag` and the text.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view flag, std::string_view text, std::uint64_t lo,
                                              std::uint64_t hi, std::string& error);

class FlagReader {
public:
    explicit FlagReader(const std::vector<std::string>& args) : args_(args) {}

    // Moves to the next flag; false at the end or after an error.
    bool Next();
    const std::string& Name() const { return args_[at_]; }
    bool Is(std::string_view name) const { return Name() == name; }

    // The value that follows the current flag: any text that is not empty.
    bool Text(std::string& out);
    // The value that follows the current flag as a whole number from lo to hi.
    bool Number(std::uint64_t lo, std::uint64_t hi, std::uint64_t& out);
    // The current flag is not one the command knows.
    void Unknown();
    // Refuses the current flag's value for a reason of the command's own.
    void Refuse(std::string why) { error_ = std::move(why); }

    const std::string& Error() const { return error_; }

private:
    const std::string* TakeValue();

    const std::vector<std::string>& args_;
    size_t at_ = 0;
    bool started_ = false;
    std::string error_;
};

}  // namespace ludo::app
