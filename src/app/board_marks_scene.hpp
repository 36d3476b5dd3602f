#pragma once
// The marks that help read a game in play: "Your turn" and "+1 roll" by the dice, counts on shared
// cells, key numbers on the highlighted pieces, a burst at a capture, and the empty yards of seats
// nobody plays.
#include "engine/scene.hpp"

namespace ludo {
class BoardMarks;
class GameUI;
class GameWatch;
class KeyboardPlay;
}  // namespace ludo

namespace ludo::app {

struct BoardObjects;
class SceneLook;

// Adds them to a game scene whose board, turn indicator and in-game controls are built.
BoardMarks& BuildBoardMarks(engine::Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look,
                            KeyboardPlay& keys, GameWatch& watch);

}  // namespace ludo::app
