// The computer's seats: the core's fixed list of tests over the movable pieces, in piece order.
#include <optional>

#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

bool GameLogic::IsAbleToKillOtherPlayerPiece(const GamePiece& current_piece, int current_rolledDice) const {
    return rules::WouldCapture(core, current_piece.playerID, current_piece.pieceID, current_rolledDice);
}

bool GameLogic::IsAbleToMoveOutFromHome(const GamePiece& current_piece, int current_rolledDice) const {
    return rules::WouldLeaveHome(core, current_piece.playerID, current_piece.pieceID, current_rolledDice);
}

bool GameLogic::IsAbleToMoveToSafeHouse(const GamePiece& current_piece, int current_rolledDice) const {
    return rules::WouldReachSafeCell(core, current_piece.playerID, current_piece.pieceID, current_rolledDice);
}

// current_pieces limits which of the seat's pieces are considered; a negative answer from the core
// becomes a null pointer, which callers must check for.
GamePiece* GameLogic::GetHighPosPiece(int _playerID, std::uint8_t current_pieces) const {
    const int k = rules::FurthestPiece(core, _playerID, current_pieces);
    return k < 0 ? nullptr : &PieceAt(_playerID, k);
}

int GameLogic::ChooseBotPiece(int _playerID, int _currentRolledDice) const {
    return rules::BotChoice(core, _playerID, _currentRolledDice);
}

void GameLogic::FindAndMoveBotPiece(int _playerID, int _currentRolledDice) {
    // The movable set is reported even when it is empty, and before any choice is played.
    const std::uint8_t movable = rules::Movable(core, _playerID, _currentRolledDice);
    ReportMovable(_playerID, movable);
    if (movable == 0) {
        PlayOtherSeatChoice(_playerID, -1);
        return;
    }
    // Set before asking, because Choose may give no answer: the method then returns with nothing
    // moved and the game still awaiting the choice. An answer given at once goes straight to
    // PlayOtherSeatChoice, which ends the wait.
    awaiting = Awaiting::Choice;
    if (const std::optional<int> chosen = outcomes->Choose(core, _playerID, _currentRolledDice, movable, botLevel, botSeed))
        PlayOtherSeatChoice(_playerID, *chosen);
}

void GameLogic::PlayOtherSeatChoice(int _playerID, int chosen) {
    awaiting = Awaiting::Nothing;
    // A negative choice means no piece can move: the UI and the listeners are told before the turn
    // passes on. Any other value goes to MovePiece as the seat's piece number, without a check
    // here that it is movable.
    if (chosen < 0) {
        if (GameUIRef) GameUIRef->ShowNoMove(_playerID);
        Tell([&](GameListener& l) { l.OnNoMove(_playerID); });
        StartRoutine(ChangeTurn());
        return;
    }
    MovePiece(_playerID, chosen);
}

}  // namespace ludo
