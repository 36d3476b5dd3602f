#pragma once
// The bot-level choice on the selection screen: Easy, Normal or Hard, shown while WithBot is chosen
// and remembered in the preferences.
#include <array>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "rules/bot_level.hpp"

namespace ludo {

class BotLevelChoice : public engine::Component {
public:
    std::array<engine::UIToggle*, 3> toggles{};  // by BotLevel
    engine::SceneObject* group = nullptr;        // hidden in Local games

    // Reads the remembered level (Normal when none is stored, or the stored value is no level) and
    // turns its toggle on.
    void Awake() override;
    // Bound to each toggle's value change: the toggle turned on is the level, and it is remembered.
    void OnValueChangedBotLevelToggle(engine::UIToggle& currentToggle);
    // Bound to the game-mode choice: the levels show only for WithBot.
    void ShowFor(GameType gameType);

    BotLevel Level() const { return level_; }
    // Sets the level and its toggle, as when restoring a saved game; not remembered as a choice.
    void SetLevelWithoutNotify(BotLevel level);

private:
    BotLevel level_ = BotLevel::Normal;
};

}  // namespace ludo
