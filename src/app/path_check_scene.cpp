// Scene "path-check": the board with a piece on every cell of corner 1's path, from the shipped
// position data, for checking by eye that each piece sits centred on its painted cell.
#include "app/board_builder.hpp"
#include "app/commands.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "game/game_piece.hpp"

namespace ludo::app {

namespace {

void BuildPathCheck(engine::Scene& scene) {
    const BoardArt art = DefaultBoardArt();
    BoardObjects board = BuildBoard(scene, art);
    if (!scene.devices().resources) {
        engine::Log("path-check: no resources to read the position data from");
        return;
    }
    const auto& res = *scene.devices().resources;
    // The same checks as a game's board: a damaged path is refused, never indexed.
    const auto positions = LoadBoardPositions(res, {1});
    if (!positions) return;
    const auto* path = &positions->paths[0];
    const auto* movable = &positions->cells;
    const auto pieceTemplate = MakePieceTemplate(art);
    for (int p = 0; p < kPathLength; ++p) {
        const int g = path->movablePositionIndex[p];
        auto& obj = scene.Instantiate(pieceTemplate, board.boardSetupObject);
        obj.SetName("PathCell" + std::to_string(p));
        const auto at = movable->movablePositions[g].Position();
        obj.localPosition = {at.x, at.y, 0};
        auto* piece = obj.GetComponent<GamePiece>();
        // Start, home-column and destination cells get the other colours, so they stand out.
        const PlayerColor color = p == 0 ? PlayerColor::Green : p >= 51 ? PlayerColor::Yellow : PlayerColor::Red;
        piece->pieceColorPicture->sprite = art.Piece(GameTheme::Bright, color);
        piece->piecePlusSign->SetActive(false);
    }
}

SceneRegistration registration{"path-check", BuildPathCheck};

}  // namespace

}  // namespace ludo::app
