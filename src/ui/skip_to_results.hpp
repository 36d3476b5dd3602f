#pragma once
// Skip to results: plays the rest of the game at once on the rules core, from the last settled
// turn, with the bots as they would have played and the dice from the game's random source, and
// shows the game-over screen. Offered once the user's seat has finished; the rolls it plays are
// not added to the dice record.
#include <vector>

#include "engine/scene.hpp"

namespace ludo {

class GameLogic;
class GameSave;
class GameUI;

class SkipToResults : public engine::Component {
public:
    GameLogic* logic = nullptr;
    GameUI* ui = nullptr;
    GameSave* save = nullptr;
    engine::SceneObject* button = nullptr;      // shown while the skip is offered
    engine::SceneObject* gameplayScreen = nullptr;  // the in-game controls the button sits on

    // Shows the button while a game runs and the skip is offered.
    void Update() override;
    bool Offered() const;
    // Plays the game to its end and shows the game-over screen; returns the finishing order.
    std::vector<int> Skip();
};

}  // namespace ludo
