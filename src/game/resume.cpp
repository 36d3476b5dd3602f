// A game as a rules state: the state of the game in progress between two rolls, and a game put
// back from one (Resume), going on from the lit die of the seat to play.
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"

namespace ludo {

rules::State GameLogic::SnapshotState() const {
    // Between two rolls the core and the board show the same game.
    return core;
}

void GameLogic::ResumeGameData(const rules::State& s) {
    // The first seat's tap pulse of the set-up is not this game's.
    scene().tweens().CancelAll(false);
    core = s;
    ShowCorePieces();
    winnerIndexList.clear();
    for (int w = 0; w < s.winnerCount; ++w) {
        winnerIndexList.push_back(s.winners[w]);
        if (GameUIRef) GameUIRef->EnableWinElementOf(s.winners[w], w);
    }
    MirrorTurn();
    EnableClickOfDice(TURN_INDEX);
    awaiting = Awaiting::Roll;
    if (!IsPlayedHere(TURN_INDEX)) {
        gameDiceComponents[TURN_INDEX]->OnTap();  // a bot seat rolls at once, as after a turn change
    } else {
        gameDiceComponents[TURN_INDEX]->PlayTapDiceTween();
    }
}

void GameLogic::ShowCorePieces() {
    layout = {};
    std::vector<int> cells;
    for (int seat = 0; seat < CURRENT_PLAYER_COUNT; ++seat) {
        for (int k = 0; k < 4; ++k) {
            GamePiece& piece = PieceAt(seat, k);
            piece.currentIndex = core.index[seat][k];
            piece.currentGlobalIndex = core.Cell(seat, k);
            if (piece.currentGlobalIndex < 0) continue;
            const CustomVector& point = playerMovablePosition.movablePositions[static_cast<size_t>(piece.currentGlobalIndex)];
            currentPlayerPieces[seat][k]->localPosition = {point.x, point.y, 0};
            cells.push_back(piece.currentGlobalIndex);
        }
    }
    for (int g : cells) PieceArrangmentOnGrid(g);
}

}  // namespace ludo
