// Captures at the end of a walk, and the walk back home of every captured piece.
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

void GameLogic::DiscoverKillPossibilities(int player_id, int global_index) {
    // The core has settled the captures of the move; here they are shown.
    if (currentMove.safeCell) {
        PieceArrangmentOnGrid(global_index);
        FinishPlayerTurn(player_id);
        return;
    }
    ArrangeByCount(rules::ArrangeCell(layout, PresentCells(), global_index, player_id));
    if (currentMove.capturedCount == 0) {
        FinishPlayerTurn(player_id);
        return;
    }
    for (int i = 0; i < currentMove.capturedCount; ++i) {
        const rules::Captured& captured = currentMove.captured[static_cast<size_t>(i)];
        GamePiece& piece = PieceAt(captured.seat, captured.piece);
        Tell([&](GameListener& l) { l.OnCapture(piece.playerID, piece.pieceID); });
        RestorePiece(piece, movingPieceSortingLayerName);
        // Only the first walk back finishes the turn; the others end with it.
        if (i == 0) {
            StartRoutine(BackwardMove(piece.playerID, piece.pieceID));
        } else {
            StartRoutine(BackwardMoveWhenKillCountMoreThenOne(piece.playerID, piece.pieceID));
        }
    }
}

engine::Routine GameLogic::BackwardMove(int player_id, int piece_id) {
    return WalkBack(player_id, piece_id, true);
}

engine::Routine GameLogic::BackwardMoveWhenKillCountMoreThenOne(int player_id, int piece_id) {
    return WalkBack(player_id, piece_id, false);
}

engine::Routine GameLogic::WalkBack(int player_id, int piece_id, bool finishesTurn) {
    engine::SceneObject& pieceObject = *currentPlayerPieces[player_id][piece_id];
    GamePiece& piece = PieceAt(player_id, piece_id);
    if (AudioFXRef) AudioFXRef->PieceCaptured();
    for (int step = piece.currentIndex - 1; step >= 0; --step) {
        const int g = core.CellOfIndex(player_id, step);
        const engine::Vec2 p = playerMovablePosition.movablePositions[g].Position();
        scene().tweens().MoveLocal(pieceObject, {p.x, p.y, 0}, SPEED_FOR_PIECEMOVE_BACKWARD);
        piece.currentIndex -= 1;
        piece.currentGlobalIndex = g;
        co_await engine::Wait(WAITTIME_FOR_PIECEMOVE_BACKWARD);
    }
    piece.ResetPiecePropertiesOnKill();
    co_await engine::Wait(WAITTIME_FOR_PIECEMOVE_BACKWARD);
    isApplicableForSequentialTurn = core.rollAgain;  // the capture has earned another roll
    if (finishesTurn) FinishPlayerTurn(TURN_INDEX);
}

}  // namespace ludo
