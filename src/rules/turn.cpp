// The end of every turn: ranking a seat that has finished, the turn change and the game over.
#include <string>

#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/log.hpp"
#include "rules/game_logic.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

bool GameLogic::IsUserWin(int playerid) const { return rules::AllAtDestination(core, playerid); }

// The core decides the ranking first, and the seat to record is taken from its result, where a
// negative rankedSeat means nobody was ranked. The winner is added before GameOver starts, so the
// last one ranked is in the list that the screen receives.
void GameLogic::FinishPlayerTurn(int player_id) {
    const rules::FinishResult finish = rules::FinishTurn(core, player_id);
    if (finish.rankedSeat >= 0) {
        engine::Log("WINNER ADDED TO THE LIST =>" + std::to_string(finish.rankedSeat));
        winnerIndexList.push_back(finish.rankedSeat);
        if (GameUIRef) GameUIRef->EnableWinElementOf(finish.rankedSeat, finish.rank);
    }
    if (finish.gameOver) {
        StartRoutine(GameOver());
    } else {
        StartRoutine(ChangeTurn());
    }
}

int GameLogic::GetNextTurnIndex(int currentTurnIndex) const { return rules::NextSeat(core, currentTurnIndex); }

int GameLogic::GetNextNonWinnerIndex(int turn_index) const { return rules::NextUnfinishedSeat(core, turn_index); }

engine::Routine GameLogic::ChangeTurn() {
    co_await engine::Wait(WAITTIME_FOR_TURNCHANGE);
    // The core moves on before MirrorTurn, and TURN_INDEX is read only after both; during the wait
    // above it still names the old seat.
    rules::ChangeTurn(core);
    MirrorTurn();
    EnableClickOfDice(TURN_INDEX);
    if (traceObserver) traceObserver->OnNextTurn(TURN_INDEX);
    // Set before OnTap, because a bot's tap can start its roll at once.
    awaiting = Awaiting::Roll;
    if (!IsPlayedHere(TURN_INDEX)) {
        gameDiceComponents[TURN_INDEX]->OnTap();  // the bot rolls at once; a seat played elsewhere asks for its roll
    } else {
        gameDiceComponents[TURN_INDEX]->PlayTapDiceTween();
    }
}

// The observer hears of the end before the wait, but winnerIndexList is read after it, so the list
// must last until then.
engine::Routine GameLogic::GameOver() {
    if (traceObserver) traceObserver->OnGameOver();
    engine::Log("GAME OVER");
    co_await engine::Wait(waits::kGameOver);
    if (GameUIRef) GameUIRef->ShowGameOverScreen(winnerIndexList);
}

}  // namespace ludo
