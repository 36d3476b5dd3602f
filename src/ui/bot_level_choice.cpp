/*
 * Keeps the chosen bot level, its toggles and the stored preference in agreement. A toggle's place
 * in the array is the number of its level, both on screen and in the preference. Awake and a
 * restored game set the level without storing it; only a toggle turned on writes the preference.
 */
#include "ui/bot_level_choice.hpp"

#include "engine/log.hpp"

namespace ludo {

void BotLevelChoice::Awake() {
    BotLevel level = BotLevel::Normal;
    if (const engine::IPrefs* prefs = scene().devices().prefs; prefs && prefs->HasKey(kBotLevelPref)) {
        const int stored = prefs->GetInt(kBotLevelPref, static_cast<int>(BotLevel::Normal));
        if (auto known = BotLevelFromInt(stored)) {
            level = *known;
        } else {
            // The unknown value stays stored until a toggle is turned on.
            engine::Log("Preference \"botLevel\" holds " + std::to_string(stored) + ", not a bot level; playing Normal");
        }
    }
    SetLevelWithoutNotify(level);
}

void BotLevelChoice::SetLevelWithoutNotify(BotLevel level) {
    level_ = level;
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->SetIsOnWithoutNotify(static_cast<int>(i) == static_cast<int>(level));
}

void BotLevelChoice::OnValueChangedBotLevelToggle(engine::UIToggle& currentToggle) {
    // A toggle going off names no new level, so only the one now on counts.
    if (!currentToggle.IsOn()) return;
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (toggles[i] != &currentToggle) continue;
        level_ = static_cast<BotLevel>(i);
        if (engine::IPrefs* prefs = scene().devices().prefs) prefs->SetInt(kBotLevelPref, static_cast<int>(i));
    }
}

void BotLevelChoice::ShowFor(GameType gameType) {
    if (group) group->SetActive(gameType == GameType::WithBot);
}

}  // namespace ludo
