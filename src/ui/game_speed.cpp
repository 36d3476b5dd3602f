#include "ui/game_speed.hpp"

#include "engine/translate.hpp"

namespace ludo {

void GameSpeed::Awake() {
    level_ = 0;
    if (const auto* prefs = scene().devices().prefs) {
        const int stored = prefs->GetInt(kSpeedKey, 1);
        for (size_t i = 0; i < kMultipliers.size(); ++i)
            if (kMultipliers[i] == stored) level_ = static_cast<int>(i);
    }
    Show();
}

void GameSpeed::Update() {
    float scale = 1;
    if (gameplayScreen && gameplayScreen->ActiveInHierarchy())
        scale = pauseWhile && pauseWhile->ActiveInHierarchy() ? 0.0f : static_cast<float>(Multiplier());
    // Only a change is applied, so that a time scale set from outside (a script's speed step) holds
    // until the game's own state asks for another.
    if (scale != applied_) {
        applied_ = scale;
        scene().timeScale = scale;
    }
}

void GameSpeed::OnClickSpeed() {
    level_ = (level_ + 1) % static_cast<int>(kMultipliers.size());
    if (auto* prefs = scene().devices().prefs) prefs->SetInt(kSpeedKey, Multiplier());
    Show();
}

void GameSpeed::Show() {
    for (auto* image : buttonImages)
        if (image) image->sprite = speedSprites[level_];
    for (auto* text : speedTexts)
        if (text) text->text = engine::Tr(Name());
}

}  // namespace ludo
