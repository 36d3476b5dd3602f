/*
 * Converts a set of rules between its forms: Options, a preset, text, a whole number and the lines
 * of the panel. The line number n ties them together, as the table in RuleLines, the switch in
 * Flag and the checks for n == 5 all rely on the same order. ParseRules reads what RulesName
 * writes, and RulesFromBits reads what RulesBits writes, so each pair has to change together.
 */
#include "rules/house_rules.hpp"

#include <algorithm>

namespace ludo::rules {

const char* PresetKey(Preset p) {
    switch (p) {
        case Preset::Quick: return "quick";
        case Preset::Family: return "family";
        default: return "classic";
    }
}

const char* PresetTitle(Preset p) {
    switch (p) {
        // TRANSLATORS: the names of the house rules' presets, on the Rules button and panel.
        case Preset::Quick: return N_("Quick");
        case Preset::Family: return N_("Family");
        default: return N_("Classic");
    }
}

// Default Options are the classic game, so a preset sets only what differs from it.
Options PresetRules(Preset p) {
    Options o;
    if (p == Preset::Quick) o.quick = 4;
    // The comma keeps both assignments under the if; with a semicolon the second would apply to
    // every preset.
    if (p == Preset::Family) o.leaveOnOne = true, o.captureRollsAgain = false;
    return o;
}

// Compares the whole set, so a preset with a single option changed is no preset any more.
std::optional<Preset> PresetOf(const Options& o) {
    for (Preset p : kPresets)
        if (PresetRules(p) == o) return p;
    return std::nullopt;
}

const std::array<RuleLine, kRuleLines>& RuleLines() {
    // The position in this table is the n used everywhere else. Moving or adding a line means
    // changing Flag, the checks for 5 and kRuleLines too.
    static const std::array<RuleLine, kRuleLines> lines{{
        // TRANSLATORS: each house rule's title and its line of explanation on the Rules panel.
        {"leave-on-one", N_("Leave home on 1 or 6"), N_("A piece comes out of home on a one as well as on a six.")},
        {"capture-roll", N_("Capture rolls again"), N_("Sending a piece home earns another roll.")},
        {"safe-cells", N_("Safe stars"), N_("Nothing is captured on the stars and the start cells.")},
        {"exact-end", N_("Exact roll home"), N_("The centre takes an exact roll; off, a longer roll stops there.")},
        {"three-sixes-lose", N_("Three sixes lose"), N_("A third six in a row loses the turn instead of becoming 1 to 5.")},
        {"quick", N_("Quick game"), N_("One piece starts out; the first seat home with these pieces wins.")},
    }};
    return lines;
}

namespace {

// Returns a reference so that one mapping serves both reading and writing. The default takes 4 and
// any other number, so callers handle 5, which is a count and not a bool, before they come here.
bool& Flag(Options& o, int n) {
    switch (n) {
        case 0: return o.leaveOnOne;
        case 1: return o.captureRollsAgain;
        case 2: return o.safeCells;
        case 3: return o.exactEnd;
        default: return o.threeSixesLoseTurn;
    }
}

// The cast only lets a const set share Flag's mapping; nothing is written through it.
bool FlagOf(const Options& o, int n) { return Flag(const_cast<Options&>(o), n); }

}  // namespace

bool RuleLineOn(const Options& o, int n) {
    if (n == 5) return o.quick != 0;
    // Tells whether the rule was changed, not whether it is on: in the family game capture-roll is
    // off, so this is true while RuleLineValue says "off".
    return FlagOf(o, n) != FlagOf(Options{}, n);
}

void StepRuleLine(Options& o, int n) {
    // Without this check a number out of range would fall to Flag's default and flip the rule on
    // three sixes.
    if (n < 0 || n >= kRuleLines) return;
    if (n == 5) {
        o.quick = static_cast<std::int8_t>(o.quick == 0 ? 4 : o.quick == 4 ? 2 : 0);
        return;
    }
    Flag(o, n) = !Flag(o, n);
}

std::string RuleLineValue(const Options& o, int n) {
    if (n == 5) return o.quick == 0 ? "off" : o.quick == 4 ? "all four" : "first two";
    return FlagOf(o, n) ? "on" : "off";
}

std::optional<Options> ParseRules(std::string_view text, std::string& why) {
    auto shown = [](std::string_view v) { return "\"" + std::string(v.substr(0, 40)) + (v.size() > 40 ? "...\"" : "\""); };
    if (text.empty()) {
        why = "no rules named";
        return std::nullopt;
    }
    Options o;
    size_t start = 0;
    // The <= lets a trailing comma count as an empty item: for "family," start becomes 7, equal to
    // the size, and the empty item is refused. Without a further comma, start ends one past the
    // size and the loop stops.
    for (bool first = true; start <= text.size(); first = false) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            bool found = false;
            for (Preset p : kPresets)
                if (item == PresetKey(p)) o = PresetRules(p), found = true;
            // A preset replaces the whole of o and would wipe out pairs read before it, so it is
            // accepted only as the first item.
            if (!found || !first) {
                why = found ? "the preset " + shown(item) + " comes first, before any key=value"
                            : shown(item) + " is not classic, quick, family or a key=value pair";
                return std::nullopt;
            }
            continue;
        }
        // Splits at the first '=', so "quick=2=3" has the value "2=3" and is refused.
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        int n = -1;
        for (int i = 0; i < kRuleLines; ++i)
            if (key == RuleLines()[static_cast<size_t>(i)].key) n = i;
        if (n < 0) {
            why = shown(key) + " is not a rule (leave-on-one, capture-roll, safe-cells, exact-end, three-sixes-lose, quick)";
            return std::nullopt;
        }
        if (n == 5) {
            if (value == "off" || value == "0" || value == "no") {
                o.quick = 0;
            } else if (value == "4" || value == "on") {
                o.quick = 4;
            } else if (value == "2") {
                o.quick = 2;
            } else {
                why = "quick=" + shown(value) + ": the quick game is off, 4 or 2";
                return std::nullopt;
            }
            continue;
        }
        if (value == "on" || value == "yes") {
            Flag(o, n) = true;
        } else if (value == "off" || value == "no") {
            Flag(o, n) = false;
        } else {
            why = std::string(key) + "=" + shown(value) + ": a rule is on or off";
            return std::nullopt;
        }
    }
    return o;
}

// Rules that are on in the classic game set their bit when off, which makes classic 0. Family is 1
// + 2 = 3, and a quick game with two pieces alone is 64. Saved numbers depend on these positions.
int RulesBits(const Options& o) {
    return (o.leaveOnOne ? 1 : 0) | (o.captureRollsAgain ? 0 : 2) | (o.safeCells ? 0 : 4) | (o.exactEnd ? 0 : 8) |
           (o.threeSixesLoseTurn ? 16 : 0) | (o.quick == 4 ? 32 : o.quick == 2 ? 64 : 0);
}

std::optional<Options> RulesFromBits(int bits) {
    // 96 is 32 + 64, both quick counts at once, which RulesBits never produces.
    if (bits < 0 || bits >= 128 || (bits & 96) == 96) return std::nullopt;
    Options o;
    o.leaveOnOne = bits & 1, o.captureRollsAgain = !(bits & 2), o.safeCells = !(bits & 4), o.exactEnd = !(bits & 8);
    o.threeSixesLoseTurn = bits & 16;
    o.quick = static_cast<std::int8_t>(bits & 32 ? 4 : bits & 64 ? 2 : 0);
    return o;
}

const char* RulesTitle(const Options& o) {
    const auto p = PresetOf(o);
    return p ? PresetTitle(*p) : N_("House");
}

std::string RulesName(const Options& o) {
    // Presets go first, so four quick pieces alone give "quick"; leaving on a one with two quick
    // pieces gives "leave-on-one=on,quick=2".
    if (const auto p = PresetOf(o)) return PresetKey(*p);
    std::string out;
    for (int n = 0; n < kRuleLines; ++n) {
        if (n == 5 ? o.quick == 0 : !RuleLineOn(o, n)) continue;
        if (!out.empty()) out += ',';
        out += RuleLines()[static_cast<size_t>(n)].key;
        out += '=';
        out += n == 5 ? std::to_string(o.quick) : (FlagOf(o, n) ? "on" : "off");
    }
    return out;
}

}  // namespace ludo::rules
