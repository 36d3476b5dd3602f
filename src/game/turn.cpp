// The end of every turn: ranking a seat that has finished, the turn change and the game over.
#include <string>

#include "engine/log.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

bool GameLogic::IsUserWin(int playerid) const { return rules::HasFinished(core, playerid); }

void GameLogic::FinishPlayerTurn(int player_id) {
    const rules::FinishResult finish = rules::FinishTurn(core, player_id);
    // One seat ranked, or every seat but the last when it ends a quick game.
    for (int w = static_cast<int>(winnerIndexList.size()); finish.rankedSeat >= 0 && w < core.winnerCount; ++w) {
        const int seat = core.winners[static_cast<size_t>(w)];
        engine::Log("WINNER ADDED TO THE LIST =>" + std::to_string(seat));
        winnerIndexList.push_back(seat);
        if (GameUIRef) GameUIRef->EnableWinElementOf(seat, w);
        Tell([&](GameListener& l) { l.OnRanked(seat, w); });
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
    rules::ChangeTurn(core);
    MirrorTurn();
    EnableClickOfDice(TURN_INDEX);
    Tell([&](GameListener& l) { l.OnNextTurn(TURN_INDEX); });
    awaiting = Awaiting::Roll;
    if (!IsPlayedHere(TURN_INDEX)) {
        gameDiceComponents[TURN_INDEX]->OnTap();  // the bot rolls at once; a seat played elsewhere asks for its roll
    } else {
        gameDiceComponents[TURN_INDEX]->PlayTapDiceTween();
    }
}

engine::Routine GameLogic::GameOver() {
    Tell([](GameListener& l) { l.OnGameOver(); });
    engine::Log("GAME OVER");
    co_await engine::Wait(waits::kGameOver);
    if (GameUIRef) GameUIRef->ShowGameOverScreen(winnerIndexList);
}

}  // namespace ludo
