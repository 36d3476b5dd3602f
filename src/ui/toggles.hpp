#pragma once
// The value each menu toggle stands for, carried on the toggle's own object.
#include "board_data/game_types.hpp"
#include "engine/scene.hpp"

namespace ludo {

class GenericGameModeToggle : public engine::Component {
public:
    GameType gameType = GameType::Local;
};

class GenericPlayerColorToggle : public engine::Component {
public:
    PlayerColor playerColor = PlayerColor::Red;
};

class GenericPlayerCountToggle : public engine::Component {
public:
    PlayerCount playerCount = PlayerCount::Two;
};

class GenericGameThemeToggle : public engine::Component {
public:
    GameTheme gameTheme = GameTheme::Bright;
};

}  // namespace ludo
