#include "ui/rules_choice.hpp"

#include "engine/log.hpp"
#include "game/game_logic.hpp"

namespace ludo {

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
    Set(o, false);
}

void RulesChoice::Set(const rules::Options& o, bool remember) {
    rules_ = o;
    if (logic) logic->SetRules(o);
    if (remember)
        if (engine::IPrefs* prefs = scene().devices().prefs) prefs->SetInt(kPrefKey, rules::RulesBits(o));
    if (buttonLabel) buttonLabel->text = rules::RulesTitle(o);
    const auto preset = rules::PresetOf(o);
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]) presets[i]->SetIsOnWithoutNotify(preset && static_cast<size_t>(*preset) == i);
    for (int n = 0; n < rules::kRuleLines; ++n) {
        if (values[static_cast<size_t>(n)]) values[static_cast<size_t>(n)]->text = rules::RuleLineValue(o, n);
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
    std::string text = show ? std::string(rules::RulesTitle(playing)) + " rules" : std::string();
    if (show == badgeShown_ && text == badgeText_) return;
    badgeShown_ = show;
    badgeText_ = text;
    gameBadge->SetActive(show);
    if (gameBadgeText) gameBadgeText->text = text;
}

}  // namespace ludo
