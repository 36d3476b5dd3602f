// The walk of a chosen piece along its seat's path.
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

void GameLogic::ChoosePiece(int playerId, int pieceId) {
    if (outcomes->Chosen(playerId, pieceId)) {
        MovePiece(playerId, pieceId);
        return;
    }
    // The choice is made and played when it comes back settled: no second one meanwhile.
    DisableClickOfAllPiece();
}

void GameLogic::PlayChoice(int seat, int pieceId) {
    if (awaiting != Awaiting::Choice || seat != TURN_INDEX) return;
    PlayOtherSeatChoice(seat, pieceId);
}

void GameLogic::MovePiece(int playerId, int pieceId) {
    awaiting = Awaiting::Nothing;
    DisableClickOfAllPiece();
    DisableIndicationOfAllPiece();
    const int from = PieceAt(playerId, pieceId).currentIndex;
    Tell([&](GameListener& l) { l.OnMoveStart(playerId, pieceId, from); });
    StartRoutine(Move(playerId, pieceId, CURRENT_DICE_COUNT));
}

engine::Routine GameLogic::Move(int player_id, int piece_id, int /*rolledDiceFaceCount*/) {
    engine::SceneObject& pieceObject = *currentPlayerPieces[player_id][piece_id];
    GamePiece& piece = PieceAt(player_id, piece_id);
    auto glideTo = [&](int globalIndex) {
        const engine::Vec2 p = playerMovablePosition.movablePositions[globalIndex].Position();
        scene().tweens().MoveLocal(pieceObject, {p.x, p.y, 0}, SPEED_FOR_PIECEMOVE).SetEase(engine::Ease::OutCirc);
    };
    // The core settles the whole move now; the piece shows it cell by cell.
    const int left = piece.currentGlobalIndex;
    currentMove = rules::ApplyMove(core, player_id, piece_id);

    if (currentMove.leftHome) {
        // A six brings the piece onto its start cell and no further; nothing is captured there.
        const int g = currentMove.toCell;
        glideTo(g);
        piece.currentIndex = 0;
        piece.currentGlobalIndex = g;
        if (AudioFXRef) AudioFXRef->PieceMove();
        co_await engine::Wait(WAITTIME_FOR_PIECEMOVE);
        PieceArrangmentOnGrid(g);
        Tell([&](GameListener& l) { l.OnMoveEnd(player_id, piece_id, piece.currentIndex); });
        FinishPlayerTurn(player_id);
        co_return;
    }

    const int start = piece.currentIndex + 1;
    const int stop = currentMove.to;  // where the core ends the move (short of a longer roll at the end)
    PieceArrangmentOfHighlightedPieces(left);
    if (RestorePiece(piece, movingPieceSortingLayerName)) co_await engine::Wait(WAITTIME_FOR_SCALEUPDOWN);
    for (int step = start; step <= stop; ++step) {
        const int g = core.CellOfIndex(player_id, step);
        glideTo(g);
        piece.currentIndex += 1;
        piece.currentGlobalIndex = g;
        if (AudioFXRef) AudioFXRef->PieceMove();
        // The pieces left behind close up as soon as the mover is gone.
        if (step == start) PieceArrangmentOnGrid(left);
        co_await engine::Wait(WAITTIME_FOR_PIECEMOVE);
    }
    if (currentMove.reachedDestination) {
        if (AudioFXRef) AudioFXRef->PieceAtFinalHome();
        isApplicableForSequentialTurn = core.rollAgain;
    }
    Tell([&](GameListener& l) { l.OnMoveEnd(player_id, piece_id, piece.currentIndex); });
    DiscoverKillPossibilities(player_id, piece.currentGlobalIndex);
}

}  // namespace ludo
