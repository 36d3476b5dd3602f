#pragma once
// The house rules by name: the presets a player picks from ("classic", "quick", "family"), the
// text `ludo simulate --rules` and the preferences take ("family" or "leave-on-one=on,quick=2"),
// and the one-line explanation of each option that the Rules panel shows. What each option does
// is decided in the rules core (rules/core.hpp); here they are only named.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "rules/core.hpp"

namespace ludo::rules {

// Marks a name or a line the screens show for the translators' template; the core keeps it in
// English, and the screens translate it where they show it.
constexpr const char* N_(const char* english) { return english; }

enum class Preset { Classic, Quick, Family };
inline constexpr std::array<Preset, 3> kPresets{Preset::Classic, Preset::Quick, Preset::Family};

// "classic", "quick", "family"; and the name a player reads: "Classic", "Quick", "Family".
const char* PresetKey(Preset p);
const char* PresetTitle(Preset p);
Options PresetRules(Preset p);
// The preset these rules are, if any.
std::optional<Preset> PresetOf(const Options& o);

// One option as the command line and the panel name it.
struct RuleLine {
    const char* key;          // "leave-on-one"
    const char* title;        // "Leave home on 1 or 6"
    const char* explanation;  // one line for the panel
};
inline constexpr int kRuleLines = 6;
const std::array<RuleLine, kRuleLines>& RuleLines();
// Whether line `n` of RuleLines differs from the classic rule in `o`; quick's is its count.
bool RuleLineOn(const Options& o, int n);
// Turns line `n` to its next value: on and off, and for the quick game off, all four, two.
void StepRuleLine(Options& o, int n);
// The value of line `n` in words for the panel: "on", "off", "all four", "first two".
std::string RuleLineValue(const Options& o, int n);

// The rules from a preset name or "key=value,..." pairs (a preset may come first: "quick,quick=2");
// the keys are those of RuleLines, the values on/off (yes/no) and for quick off, 4 or 2. Nothing,
// with `why` saying what is wrong, for any other text.
std::optional<Options> ParseRules(std::string_view text, std::string& why);
// The rules as one whole number for the preferences (0 for the classic game), and read back;
// nothing for a number that is no set of rules.
int RulesBits(const Options& o);
std::optional<Options> RulesFromBits(int bits);
// "Classic", "Quick", "Family", or "House" for any other rules.
const char* RulesTitle(const Options& o);

// The preset's key, or the options that differ from the classic game as ParseRules reads them.
std::string RulesName(const Options& o);

}  // namespace ludo::rules
