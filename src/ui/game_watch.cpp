#include "ui/game_watch.hpp"

#include "ui/dice_record.hpp"

namespace ludo {

void GameWatch::OnRoll(int seat, int drawn, int face) {
    if (diceRecord) diceRecord->Record(seat, drawn, face);
}

}  // namespace ludo
