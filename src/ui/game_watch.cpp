/*
 * Forwards game events to the dice record and the save; either pointer may be null, which drops
 * its events.
 */
#include "ui/game_watch.hpp"

#include "stores/dice_record.hpp"
#include "ui/game_save.hpp"

namespace ludo {

void GameWatch::OnRoll(int seat, int drawn, int face) {
    if (diceRecord) diceRecord->Record(seat, drawn, face);
}

void GameWatch::OnNextTurn(int) {
    if (save) save->OnSettled();
}

void GameWatch::OnGameOver() {
    if (save) save->OnGameOver();
}

}  // namespace ludo
