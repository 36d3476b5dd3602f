/*
 * Holds the house rules chosen for the next game and shows them on the Rules panel. Loading,
 * picking a preset and stepping an option all end in Set, which hands the rules to the game logic
 * and repaints the button, toggles and pills; the two player actions also store them. Update works
 * apart from that choice: it reads the rules the logic is playing and names them on the in-game
 * badge.
 */
#include "ui/rules_choice.hpp"

#include "engine/log.hpp"
#include "engine/translate.hpp"
#include "game/game_logic.hpp"

namespace ludo {

using engine::Tr;
using engine::TrC;

namespace {
// A rule's value as the panel shows it.
std::string ShownValue(const rules::Options& o, int n) {
    const std::string v = rules::RuleLineValue(o, n);
    // TRANSLATORS: a house rule's value on the Rules panel.
    if (v == "on") return TrC("house rule", "on");
    if (v == "off") return TrC("house rule", "off");
    // TRANSLATORS: the quick game's value on the Rules panel: how many pieces each seat brings home.
    if (v == "all four") return TrC("quick game", "all four");
    if (v == "first two") return TrC("quick game", "first two");
    return v;
}

}  // namespace

// The game's top bar in a game with other rules than Classic.
std::string RulesBadge(const rules::Options& o) {
    // Rules that match no preset also land in the default case, so PresetOf is asked again there
    // to tell Classic from a mixed set.
    switch (rules::PresetOf(o).value_or(rules::Preset::Classic)) {
        case rules::Preset::Quick: return Tr("Quick rules");
        case rules::Preset::Family: return Tr("Family rules");
        default: return rules::PresetOf(o) ? Tr("Classic rules") : Tr("House rules");
    }
}

void RulesChoice::Awake() {
    rules::Options o;
    if (const engine::IPrefs* prefs = scene().devices().prefs; prefs && prefs->HasKey(kPrefKey)) {
        const int stored = prefs->GetInt(kPrefKey, 0);
        if (const auto known = rules::RulesFromBits(stored)) {
            o = *known;
        } else {
            engine::Log("Preference \"houseRules\" holds " + std::to_string(stored) + ", not a set of rules; playing Classic");
        }
    }
    // Nothing is written back on loading: a stored number that is no set of rules stays until the
    // player next chooses.
    Set(o, false);
}

void RulesChoice::Set(const rules::Options& o, bool remember) {
    rules_ = o;
    if (logic) logic->SetRules(o);
    if (remember)
        if (engine::IPrefs* prefs = scene().devices().prefs) prefs->SetInt(kPrefKey, rules::RulesBits(o));
    if (buttonLabel) buttonLabel->text = Tr(rules::RulesTitle(o));
    const auto preset = rules::PresetOf(o);
    // Set without notifying, so repainting the toggles does not count as a new choice. Rules that
    // match no preset leave all of them off.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]) presets[i]->SetIsOnWithoutNotify(preset && static_cast<size_t>(*preset) == i);
    for (int n = 0; n < rules::kRuleLines; ++n) {
        if (values[static_cast<size_t>(n)]) values[static_cast<size_t>(n)]->text = ShownValue(o, n);
        if (pills[static_cast<size_t>(n)])
            pills[static_cast<size_t>(n)]->color =
                rules::RuleLineOn(o, n) ? engine::Color::FromHex(0xFFC94AFFu) : engine::Color::FromHex(0xDDE3E8FFu);
    }
}

void RulesChoice::ChoosePreset(rules::Preset p) { Set(rules::PresetRules(p), true); }

void RulesChoice::StepOption(int line) {
    rules::Options o = rules_;
    rules::StepRuleLine(o, line);
    Set(o, true);
}

void RulesChoice::Update() {
    if (!gameBadge || !logic) return;
    const rules::Options& playing = logic->CurrentRules();
    const bool show = gameplayScreen && gameplayScreen->ActiveInHierarchy() && !(playing == rules::Options{});
    std::string text = show ? RulesBadge(playing) : std::string();
    // Touches the badge only on a change. Both remembered values start as hidden and empty, so the
    // badge object must start inactive.
    if (show == badgeShown_ && text == badgeText_) return;
    badgeShown_ = show;
    badgeText_ = text;
    gameBadge->SetActive(show);
    if (gameBadgeText) gameBadgeText->text = text;
}

}  // namespace ludo
