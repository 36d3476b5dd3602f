#pragma once
// Keyboard play on top of taps: Space or Enter rolls the lit die of a person's seat, 1 to 4 pick
// among the highlighted pieces of the seat in piece order, Escape presses the Home button that is
// showing (in a game it asks "Leave the game?" first). A key only ever does what a tap could do at
// that moment, by performing that tap's action.
#include <array>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameLogic;
class GameDice;
class GamePiece;
class LeaveQuestion;

class KeyboardPlay : public engine::Component {
public:
    GameLogic* gameLogic = nullptr;
    std::array<GameDice*, 4> dice{};          // the board's four dice
    std::vector<engine::UIButton*> homeButtons;  // in the game and on the game-over screen
    // In a game Escape asks this question instead of pressing Home; while it shows, Escape is Stay.
    LeaveQuestion* leaveQuestion = nullptr;

    void Update() override;

    // Whether the game is being played by keys: from a key that rolls or picks until the next
    // press of the pointer.
    bool KeysInUse() const { return keysInUse_; }
    // The pieces 1 to 4 pick now, in that order.
    std::vector<GamePiece*> Choices() const;

private:
    bool keysInUse_ = false;
    bool PressHome();
    bool RollLitDie();
    bool ChoosePiece(int number);
};

}  // namespace ludo
