// The end of every turn: ranking a seat that has finished, the turn change and the game over.
#include <algorithm>
#include <string>

#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/log.hpp"
#include "rules/game_logic.hpp"
#include "ui/game_ui.hpp"

namespace ludo {

bool GameLogic::IsUserWin(int playerid) const {
    int atDestination = 0;
    for (auto* piece : SeatPieces(playerid))
        if (piece->currentIndex == 56) ++atDestination;
    return atDestination == 4;
}

void GameLogic::FinishPlayerTurn(int player_id) {
    const bool listed = std::find(winnerIndexList.begin(), winnerIndexList.end(), player_id) != winnerIndexList.end();
    if (IsUserWin(player_id) && !listed) {
        engine::Log("WINNER ADDED TO THE LIST =>" + std::to_string(player_id));
        winnerIndexList.push_back(player_id);
        if (GameUIRef) GameUIRef->EnableWinElementOf(player_id, static_cast<int>(winnerIndexList.size()) - 1);
    }
    if (static_cast<int>(winnerIndexList.size()) == CURRENT_PLAYER_COUNT - 1) {
        StartRoutine(GameOver());
    } else {
        StartRoutine(ChangeTurn());
    }
}

int GameLogic::GetNextTurnIndex(int currentTurnIndex) const {
    return currentTurnIndex + 1 == CURRENT_PLAYER_COUNT ? 0 : currentTurnIndex + 1;
}

int GameLogic::GetNextNonWinnerIndex(int turn_index) const {
    int next = GetNextTurnIndex(turn_index);
    while (IsUserWin(next)) next = GetNextTurnIndex(next);
    return next;
}

engine::Routine GameLogic::ChangeTurn() {
    co_await engine::Wait(WAITTIME_FOR_TURNCHANGE);
    const bool finished =
        std::find(winnerIndexList.begin(), winnerIndexList.end(), TURN_INDEX) != winnerIndexList.end();
    if (isApplicableForSequentialTurn && !finished) {
        isApplicableForSequentialTurn = false;  // the same seat rolls again; its sixes still count
    } else {
        isApplicableForSequentialTurn = false;
        continuesSixDiceList.clear();
        if (currentPlayerCount == PlayerCount::Two) {
            TURN_INDEX = TURN_INDEX == 0 ? 1 : 0;
        } else {
            TURN_INDEX = GetNextNonWinnerIndex(TURN_INDEX);
        }
    }
    EnableClickOfDice(TURN_INDEX);
    if (traceObserver) traceObserver->OnNextTurn(TURN_INDEX);
    if (TURN_INDEX != 0 && currentGameType == GameType::WithBot) {
        gameDiceComponents[TURN_INDEX]->OnTap();  // the bot rolls at once
    } else {
        gameDiceComponents[TURN_INDEX]->PlayTapDiceTween();
    }
}

engine::Routine GameLogic::GameOver() {
    if (traceObserver) traceObserver->OnGameOver();
    engine::Log("GAME OVER");
    co_await engine::Wait(1.0);
    if (GameUIRef) GameUIRef->ShowGameOverScreen(winnerIndexList);
}

}  // namespace ludo
