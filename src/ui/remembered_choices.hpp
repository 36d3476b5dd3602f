#pragma once
// The selection screen's choices (mode, colour, players, theme) remembered in the preferences, as the
// speed and the bot level are: each as it is chosen, and all of them chosen again at the next start.
// "gameType", "userColor", "playerCount" and "gameTheme" hold the values' numbers; a stored number
// that is no such value keeps that choice's default, with one log line.
#include <functional>
#include <optional>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"

namespace ludo {

class GameUI;

struct MenuChoices {
    GameType gameType = GameType::Local;
    PlayerColor userColor = PlayerColor::Red;
    PlayerCount playerCount = PlayerCount::Two;
    GameTheme gameTheme = GameTheme::Bright;
};

class RememberedChoices : public engine::Component {
public:
    static constexpr const char* kGameTypeKey = "gameType";
    static constexpr const char* kUserColorKey = "userColor";
    static constexpr const char* kPlayerCountKey = "playerCount";
    static constexpr const char* kGameThemeKey = "gameTheme";

    GameUI* ui = nullptr;
    // Turns the choices' toggles on as taps would, set by the scene builder.
    std::function<void(const MenuChoices&)> choose;

    // After the screens have set their defaults: the remembered choices, when any are stored.
    void Start() override;
    // Stores the choices the screen holds now; bound to every choice toggle's change.
    void Remember();
    // What the preferences hold, over the defaults.
    std::optional<MenuChoices> Stored() const;
};

}  // namespace ludo
