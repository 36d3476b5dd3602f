// The roll: drawing the number, the rules about sixes, and the choice of piece that follows.
#include <bit>
#include <optional>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

bool GameLogic::IsAllPiecesAtHome(int playerid) const { return rules::AllAtHome(core, playerid); }

// Asks the outcome source for the roll. If it answers at once, the roll is applied and settled
// here; if not, the game stays waiting and PlayRoll does the same two steps when the answer comes.
void GameLogic::GenerateDiceCount(int diceindex) {
    scene().tweens().CancelAll(true);
    DisableClickOfAllDice();

    localOutcomes.SetRandom(scene().devices().random);
    const int forced = isTestingWithWantedDice ? currentWantedRolledDiceFaceCount : 0;
    // The wanted face holds for one roll, so the flag is cleared before the source is asked.
    isTestingWithWantedDice = false;
    // Set before the source is asked, because PlayRoll drops a roll that arrives in any other
    // state.
    awaiting = Awaiting::Roll;
    if (const std::optional<rules::RollResult> roll = outcomes->Roll(core, diceindex, forced)) {
        rules::ApplyRoll(core, diceindex, *roll);
        SettleRoll(diceindex, *roll);
    }
}

void GameLogic::PlayRoll(int seat, const rules::RollResult& roll) {
    // Drops a roll for another seat and a repeated one: SettleRoll has already left the Roll state
    // after the first.
    if (awaiting != Awaiting::Roll || seat != TURN_INDEX) return;
    // A roll settled without a tap here (a turn timer, a seat played elsewhere): the die stops
    // waiting as a tap would have stopped it.
    scene().tweens().CancelAll(true);
    DisableClickOfAllDice();
    gameDiceComponents[seat]->StopTapDiceTween();
    rules::ApplyRoll(core, seat, roll);
    SettleRoll(seat, roll);
}

// The core must already hold the roll, since MirrorTurn copies its face into CURRENT_DICE_COUNT
// for the lines below. The number drawn can differ from that face, as on a third six.
void GameLogic::SettleRoll(int diceindex, const rules::RollResult& roll) {
    awaiting = Awaiting::Nothing;
    MirrorTurn();
    Tell([&](GameListener& l) { l.OnRoll(diceindex, roll.drawn, CURRENT_DICE_COUNT); });
    StartRoutine(RollDice(diceindex, CURRENT_DICE_COUNT));
}

engine::Routine GameLogic::RollDice(int _diceindex, int _rolleddicecount) {
    gameDiceComponents[_diceindex]->PlayRollDiceTween(_rolleddicecount);
    // The piece is looked for after this wait, so that the die has time to show its number first.
    co_await engine::Wait(WAITTIME_FOR_ROLLDICE);
    if (IsPlayedHere(_diceindex)) {
        FindMovablePiece(_diceindex, _rolleddicecount);
    } else {
        FindAndMoveBotPiece(_diceindex, _rolleddicecount);
    }
}

void GameLogic::ReportMovable(int _playerID, std::uint8_t movable) {
    if (listeners.empty()) return;
    // The list is a member used again for each report, so it is emptied first. A mask of 0b0101
    // gives 0 and 2.
    movableIds.clear();
    for (int k = 0; k < rules::kPiecesPerSeat; ++k)
        if ((movable >> k) & 1) movableIds.push_back(k);
    Tell([&](GameListener& l) { l.OnMovable(_playerID, movableIds); });
}

void GameLogic::FindMovablePiece(int _playerID, int _currentRolledDice) {
    const std::uint8_t movable = rules::Movable(core, _playerID, _currentRolledDice);
    ReportMovable(_playerID, movable);
    if (rules::CountPieces(movable) == 1) {
        // Set before ChoosePiece, because a source may settle the choice later and PlayChoice
        // accepts it only in this state. The one set bit gives the piece: 0b0100 has two zeros
        // below it, so piece 2.
        awaiting = Awaiting::Choice;
        ChoosePiece(_playerID, std::countr_zero(movable));
        return;
    }
    // Nothing can move, so the turn passes without entering the Choice state.
    if (movable == 0) {
        if (GameUIRef) GameUIRef->ShowNoMove(_playerID);
        Tell([&](GameListener& l) { l.OnNoMove(_playerID); });
        engine::Log("PASS THE TURN");
        StartRoutine(ChangeTurn());
        return;
    }
    awaiting = Awaiting::Choice;
    for (int k = 0; k < rules::kPiecesPerSeat; ++k) {
        if (!((movable >> k) & 1)) continue;
        GamePiece& piece = PieceAt(_playerID, k);
        piece.EnableMovableIndication();
        piece.EnableCollider();
        // Shrunk pieces grow back so that they can be seen and tapped; their cell is arranged
        // again when a move starts.
        if (rules::HighlightPiece(layout, _playerID * rules::kPiecesPerSeat + k, piece.currentGlobalIndex)) {
            // The layout counts pieces across seats: with four to a seat, piece 1 of seat 2 is
            // number 9, the same numbering as in PlacePiece.
            TweenScalePart(piece, normalPos, noramlScale);
            piece.SetSortingLayerTo(highlightedSortingLayerName);
            piece.isScaleDown = false;
            highlightedPieceGlobalIndexList.push_back(piece.currentGlobalIndex);
        }
    }
}

}  // namespace ludo
