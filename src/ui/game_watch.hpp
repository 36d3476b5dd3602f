#pragma once
// Watches the game being played through the rules engine's observer: each roll goes into the dice
// record, each settled turn into the saved game, and the end of the game removes the save.
#include <functional>
#include <vector>

#include "engine/scene.hpp"
#include "game/game_events.hpp"

namespace ludo {

class DiceRecord;
class GameSave;

class GameWatch : public engine::Component, public GameListener {
public:
    DiceRecord* diceRecord = nullptr;
    GameSave* save = nullptr;
    // Told of each piece sent home (its seat and piece number) while it still stands where it was caught.
    std::vector<std::function<void(int seat, int pieceID)>> onCapture;

    void OnRoll(int seat, int drawn, int face) override;
    void OnCapture(int seat, int pieceID) override {
        for (auto& told : onCapture) told(seat, pieceID);
    }
    void OnNextTurn(int seat) override;
    void OnGameOver() override;
};

}  // namespace ludo
