// The computer's seats: a fixed list of tests over the movable pieces, in piece order.
#include <algorithm>

#include "board/game_piece.hpp"
#include "rules/game_logic.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

bool GameLogic::IsAbleToKillOtherPlayerPiece(const GamePiece& current_piece, int current_rolledDice) const {
    const int target = LocalIndexToGlobalIndex(current_piece.playerID, current_piece.currentIndex + current_rolledDice);
    if (IsSafePosition(target)) return false;
    for (auto* piece : globalPieceComponents)
        if (piece->playerID != current_piece.playerID && piece->currentGlobalIndex == target) return true;
    return false;
}

bool GameLogic::IsAbleToMoveOutFromHome(const GamePiece& current_piece, int current_rolledDice) const {
    return current_rolledDice == 6 && current_piece.currentIndex == -1;
}

bool GameLogic::IsAbleToMoveToSafeHouse(const GamePiece& current_piece, int current_rolledDice) const {
    return IsSafePosition(LocalIndexToGlobalIndex(current_piece.playerID, current_piece.currentIndex + current_rolledDice));
}

GamePiece* GameLogic::GetHighPosPiece(PieceList current_pieces) const {
    // The head of a stable sort by descending index: the first piece in order with the highest index.
    GamePiece* best = current_pieces[0];
    for (GamePiece* piece : current_pieces)
        if (piece->currentIndex > best->currentIndex) best = piece;
    return best;
}

int GameLogic::ChooseBotPiece(int _playerID, int _currentRolledDice) const {
    return ChooseAmong(MovablePiecesOf(_playerID, _currentRolledDice), _currentRolledDice);
}

int GameLogic::ChooseAmong(const PieceList& movable, int _currentRolledDice) const {
    if (movable.empty()) return -1;
    if (movable.size() == 1) return movable[0]->pieceID;
    // The first piece in order that passes any test moves; tests do not rank pieces against each other.
    for (auto* piece : movable) {
        if (IsAbleToKillOtherPlayerPiece(*piece, _currentRolledDice) ||
            IsAbleToMoveOutFromHome(*piece, _currentRolledDice) ||
            IsAbleToMoveToSafeHouse(*piece, _currentRolledDice))
            return piece->pieceID;
    }
    return GetHighPosPiece(movable)->pieceID;
}

void GameLogic::FindAndMoveBotPiece(int _playerID, int _currentRolledDice) {
    const PieceList movable = MovablePiecesOf(_playerID, _currentRolledDice);
    ReportMovable(_playerID, movable);
    int chosen = ChooseAmong(movable, _currentRolledDice);
    if (botLevel != BotLevel::Normal && movable.size() >= 2) {
        std::uint8_t mask = 0;
        for (auto* piece : movable) mask |= static_cast<std::uint8_t>(1u << piece->pieceID);
        chosen = rules::LevelChoice(botLevel, SnapshotState(), _playerID, _currentRolledDice, mask, botSeed);
    }
    if (chosen < 0) {
        if (GameUIRef) GameUIRef->ShowNoMove(_playerID);
        StartRoutine(ChangeTurn());
        return;
    }
    MovePiece(_playerID, chosen);
}

}  // namespace ludo
