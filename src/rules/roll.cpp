// The roll: drawing the number, the rules about sixes, and the choice of piece that follows.
#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/log.hpp"
#include "rules/game_logic.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

bool GameLogic::IsAllPiecesAtHome(int playerid) const {
    int atHome = 0;
    for (auto* piece : SeatPieces(playerid))
        if (piece->currentIndex == -1) ++atHome;
    return atHome == 4;
}

void GameLogic::GenerateDiceCount(int diceindex) {
    scene().tweens().CancelAll(true);
    DisableClickOfAllDice();

    engine::IRandom& random = *scene().devices().random;
    CURRENT_DICE_COUNT = random.Uniform(1, 6);
    const int drawn = CURRENT_DICE_COUNT;

    bool six = true;
    if (IsAllPiecesAtHome(diceindex)) {
        CURRENT_DICE_COUNT = 6;  // a seat with nothing on the board always gets out
    } else if (CURRENT_DICE_COUNT != 6) {
        isApplicableForSequentialTurn = false;
        six = false;
    }
    if (six) {
        continuesSixDiceList.push_back(diceindex);
        if (continuesSixDiceList.size() < 3) {
            isApplicableForSequentialTurn = true;
        } else {
            // The third six in a row is no six; the flag stays as the turn change left it.
            CURRENT_DICE_COUNT = random.Uniform(1, 5);
        }
    }

    if (isTestingWithWantedDice) {
        CURRENT_DICE_COUNT = currentWantedRolledDiceFaceCount;
        isTestingWithWantedDice = false;
    }
    if (traceObserver) traceObserver->OnRoll(diceindex, drawn, CURRENT_DICE_COUNT);
    StartRoutine(RollDice(diceindex, CURRENT_DICE_COUNT));
}

engine::Routine GameLogic::RollDice(int _diceindex, int _rolleddicecount) {
    gameDiceComponents[_diceindex]->PlayRollDiceTween(_rolleddicecount);
    co_await engine::Wait(WAITTIME_FOR_ROLLDICE);
    if (_diceindex == 0) {
        FindMovablePiece(0, _rolleddicecount);
    } else if (currentGameType == GameType::Local) {
        FindMovablePiece(_diceindex, _rolleddicecount);
    } else {
        FindAndMoveBotPiece(_diceindex, _rolleddicecount);
    }
}

PieceList GameLogic::MovablePiecesOf(int _playerID, int _currentRolledDice) const {
    PieceList movable;
    for (auto* piece : SeatPieces(_playerID))
        if (piece->IsMovable(_currentRolledDice)) movable.push_back(piece);
    return movable;
}

void GameLogic::ReportMovable(int _playerID, const PieceList& movable) {
    if (!traceObserver) return;
    movableIds.clear();
    for (auto* piece : movable) movableIds.push_back(piece->pieceID);
    traceObserver->OnMovable(_playerID, movableIds);
}

void GameLogic::FindMovablePiece(int _playerID, int _currentRolledDice) {
    const PieceList movable = MovablePiecesOf(_playerID, _currentRolledDice);
    ReportMovable(_playerID, movable);
    if (movable.size() == 1) {
        MovePiece(_playerID, movable[0]->pieceID);
        return;
    }
    if (movable.empty()) {
        if (GameUIRef) GameUIRef->ShowNoMove(_playerID);
        engine::Log("PASS THE TURN");
        StartRoutine(ChangeTurn());
        return;
    }
    for (auto* piece : movable) {
        piece->EnableMovableIndication();
        piece->EnableCollider();
        if (piece->isScaleDown) {
            // Shrunk pieces grow back so that they can be seen and tapped; their cell is
            // arranged again when a move starts.
            RestorePiece(*piece, highlightedSortingLayerName);
            AddHighlightedCell(piece->currentGlobalIndex);
        }
    }
}

}  // namespace ludo
