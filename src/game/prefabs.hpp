#pragma once
// Builders of the board's reusable objects: the art the board needs, the piece template and a die.
//
// Piece template: "Piece" (GamePiece, movePart = itself) -> "Scale" (scalePart, CircleTapArea)
//   -> "Ring" (hidden at rest), "Shadow", "Color", "PlusSign" (hidden at rest) (sprites, order in
//   layer -1, 0, 1, 2).
// Die: "Dice<corner>" (GameDice, PolygonTapArea) -> "DiceFace" (diceObject), "DiceIcon" (zorvikIconObject).
#include <array>
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace ludo {

inline constexpr float kCellSize = 0.36f;     // board units
inline constexpr float kBoardSize = 5.4f;     // 15 cells
inline constexpr float kPieceSize = 0.42f;    // drawn size of a piece picture
inline constexpr float kPieceTapRadius = 0.2f;
inline constexpr float kPieceRingSize = 0.6f;  // drawn size of the ring around a piece that may move
inline constexpr float kDiceSize = 0.72f;
inline constexpr float kDiceIconRestScale = 0.6f;

// Every picture the board needs, with its size in board units.
struct BoardArt {
    std::array<engine::Sprite, 2> board;                   // by GameTheme
    std::array<std::array<engine::Sprite, 4>, 2> pieces;   // [GameTheme][PlayerColor]
    engine::Sprite pieceShadow;
    engine::Sprite piecePlus;
    engine::Sprite pieceRing;  // around a piece that may move
    std::array<engine::Sprite, 6> diceFaces;  // entry f - 1 shows f
    engine::Sprite diceBlank;
    engine::Sprite diceIcon;
    std::array<std::array<engine::Color, 4>, 2> seatColors;  // [GameTheme][PlayerColor]

    const engine::Sprite& Board(GameTheme theme) const { return board[static_cast<int>(theme)]; }
    const engine::Sprite& Piece(GameTheme theme, PlayerColor color) const {
        return pieces[static_cast<int>(theme)][static_cast<int>(color)];
    }
};

// The project's art files under assets/art/.
BoardArt DefaultBoardArt();

// The scene's sorting layers, back to front.
std::vector<std::string> BoardSortingLayers();

// Where the die of corner 1..4 stands, in board units under the board object.
engine::Vec2 DicePosition(int corner);

// The piece template. Its colour sprite is a stand-in that SetPieceProperties replaces; the tap
// area sits on the scale part, so a shrunk piece has a smaller tap area.
engine::ObjectTemplate MakePieceTemplate();
engine::ObjectTemplate MakePieceTemplate(const BoardArt& art);

// A die for corner 1..4 under `parent`, at DicePosition(corner): blank face, icon at rest scale,
// a square tap area of the die's size, white normal tint and a dimmed hidden tint.
engine::SceneObject& MakeDice(engine::Scene& scene, engine::SceneObject* parent, const BoardArt& art, int corner);

// "BoardPicture": the board's sprite on layer "Board", at the origin of `parent`.
engine::SceneObject& MakeBoardPicture(engine::Scene& scene, engine::SceneObject* parent, const BoardArt& art,
                                      GameTheme theme);

}  // namespace ludo
