#pragma once
// What the game on the board tells the rest of the game. GameLogic publishes everything it
// settles, at the moment it settles it, to its listeners in the order they were added; the
// screens and the sounds it reaches through its two references, which the scene fills with the
// game's screens and sound component. The board needs nothing of what listens.
#include <vector>

#include "board_data/game_types.hpp"

namespace ludo {

// The screens the turn cycle shows: a roll without a move, a seat's rank badge, the game-over
// screen.
class GameScreens {
public:
    virtual ~GameScreens() = default;
    // A roll of `seat` left no piece to move: a short note by its die.
    virtual void ShowNoMove(int seat) = 0;
    virtual void EnableWinElementOf(int winIndex, int winRank) = 0;
    virtual void ShowGameOverScreen(const std::vector<int>& winnerList) = 0;
};

// The sound cues of the turn cycle and the dice.
class GameSounds {
public:
    virtual ~GameSounds() = default;
    virtual void PieceMove() = 0;
    virtual void DiceUnRoll() = 0;
    virtual void DiceRoll() = 0;
    virtual void PieceAtFinalHome() = 0;
    virtual void PieceCaptured() = 0;
};

// The choices a game was set up with.
struct GameStart {
    GameTheme theme = GameTheme::Bright;
    GameType type = GameType::Local;
    PlayerCount playerCount = PlayerCount::Two;
    PlayerColor userColor = PlayerColor::Red;
};

// Told what the game settles, as it settles it; every call comes from inside the turn cycle, on
// the main thread. A listener overrides what it wants to hear.
class GameListener {
public:
    virtual ~GameListener() = default;
    // A game was set up and its first die lit.
    virtual void OnGameStarted(const GameStart&) {}
    // The number of a roll: `drawn` as first drawn, `face` after the six rules and the test hook.
    virtual void OnRoll(int /*seat*/, int /*drawn*/, int /*face*/) {}
    // The seat's pieces that may move with the face, by pieceID in piece order.
    virtual void OnMovable(int /*seat*/, const std::vector<int>& /*pieceIDs*/) {}
    // No piece of the seat can move with the face: the turn passes.
    virtual void OnNoMove(int /*seat*/) {}
    virtual void OnMoveStart(int /*seat*/, int /*pieceID*/, int /*fromIndex*/) {}
    virtual void OnMoveEnd(int /*seat*/, int /*pieceID*/, int /*toIndex*/) {}
    // A piece sent home by the move just ended, in piece order.
    virtual void OnCapture(int /*seat*/, int /*pieceID*/) {}
    // The seat has brought its last piece home and takes rank `rank` (0 for the first).
    virtual void OnRanked(int /*seat*/, int /*rank*/) {}
    // The die of `seat` is lit for the next roll.
    virtual void OnNextTurn(int /*seat*/) {}
    virtual void OnGameOver() {}
};

}  // namespace ludo
