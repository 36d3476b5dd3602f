#pragma once
// Marks on the board that help a player read it: a count on a cell where one seat has two or more
// pieces, the keys 1 to 4 on the highlighted pieces while the keyboard plays, a short burst where a
// capture happens, and the yards of seats nobody plays, drawn empty and faded. It watches the rules
// engine and the board; it decides nothing.
#include <array>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameBoardSetup;
class GameLogic;
class GameUI;
class KeyboardPlay;

class BoardMarks : public engine::Component {
public:
    GameLogic* gameLogic = nullptr;
    GameBoardSetup* boardSetup = nullptr;
    GameUI* gameUI = nullptr;          // the theme's seat colours
    KeyboardPlay* keyboard = nullptr;  // whether the keys are in use, and which piece each picks
    engine::SceneObject* gameplayBoard = nullptr;
    // Under the board setup, beside the pieces (board units): each has a disc (a sprite renderer)
    // and a child with a world text, "2".
    std::array<engine::SceneObject*, 8> countBadges{};
    std::array<engine::SceneObject*, 4> keyNumbers{};  // "1" .. "4", in the keys' order
    std::array<engine::SceneObject*, 4> emptyYards{};  // by corner - 1
    std::array<engine::Sprite, 2> emptyYardSprites{};  // by GameTheme
    engine::SceneObject* burst = nullptr;  // its children fly out from a capture's cell
    float burstSeconds = 0.55f;

    // A piece of `seat` is sent home from where it stands now.
    void ShowCapture(int seat, int pieceID);
    // How many count badges show; the number each shows, in the order they are used.
    int CountBadgesShown() const;

    void Update() override;

private:
    void ShowCounts();
    void ShowKeyNumbers();
    void ShowYards(bool inGame);
    double burstUntil_ = 0;
};

}  // namespace ludo
