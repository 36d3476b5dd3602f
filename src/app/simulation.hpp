#pragma once
// Headless games in which every seat plays the bot's choice, two ways that must agree roll for
// roll: on the rules core alone (CoreSimulation, what `ludo simulate` runs), and through the real
// board setup, rules engine, tweens and routines on the scene's virtual clock (Simulation, kept for
// `ludo simulate --scene` and for the tests that hold the two together). Seat 0 is a person's seat
// in the rules; both tap its die and pick its piece by the bot's own tests.
//
// Each game's random numbers come from the run's seed and the game's number only (engine::GameSeed), so a
// game plays the same whichever thread, or whichever way, plays it.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/board_builder.hpp"
#include "board_data/game_types.hpp"
#include "board_data/paths_board.hpp"
#include "engine/devices.hpp"
#include "engine/scene.hpp"
#include "rules/core.hpp"

namespace ludo {
class GamePiece;
}

namespace ludo::app {

struct SimGameResult {
    bool finished = false;     // false: the game could not be set up, or stopped with nothing to do
    std::vector<int> winners;  // seats in finishing order
    int lastSeat = -1;         // the one seat that did not finish
    int rolls = 0;
    long frames = 0;     // 1/60 s frames from the setup to the game-over screen
    double seconds = 0;  // the same in game seconds
    std::uint64_t steps = 0;
};

// The lines of a trace: one per roll, written once the seat to roll next is known, and one
// closing line per game.
struct TraceRoll {
    int game = 0, roll = 0, seat = 0, drawn = 0, face = 0;
    std::uint8_t movable = 0;  // bit k: piece k
    int piece = -1, from = 0, to = 0;  // piece -1: no move
    int capturedCount = 0;
    std::array<std::pair<int, int>, rules::kMaxPieces> captured{};  // seat, piece
    int winnerCount = 0;
    std::array<int, rules::kMaxSeats> winners{};
    int next = -1;  // -1: the game is over
};
void AppendTraceLine(std::string& out, const TraceRoll& roll);
void AppendTraceClosing(std::string& out, int game, int rolls, const std::vector<int>& winners);
// The first line of a trace of games with house rules: {"rules":"quick","options":{...}}. A trace of
// classic games has none.
std::string TraceRulesHeader(const rules::Options& rules);

// The board of the shipped position data for a number of seats, read and checked the way the board
// setup reads it; nullopt with `why` naming the resource and what is wrong with it.
std::optional<rules::Board> LoadSimulationBoard(engine::IResources& resources, int seats, std::string& why);

// Bot-played games on the rules core alone. The game seconds are the turn cycle's waits, each a
// whole number of 1/60 s frames as the scene's scheduler would run it.
class CoreSimulation {
public:
    CoreSimulation(const rules::Board& board, int seats, const rules::Options& rules = {})
        : board_(board), seats_(seats), rules_(rules) {}
    // Plays game number `game` with its own seed; appends its trace lines to `trace` when given.
    SimGameResult PlayGame(std::uint64_t seed, int game, std::string* trace = nullptr) const;

private:
    rules::Board board_;
    int seats_;
    rules::Options rules_;
};

// The frames a wait of `seconds` lasts when started on a frame: the first frame at or after its end.
long FramesOfWait(double seconds);

class Simulation {
public:
    // `resources` holds the position data and outlives the simulation.
    Simulation(PlayerCount players, std::uint64_t seed, engine::IResources& resources);
    ~Simulation();

    // 0: step from event to event on the 1/60 s frame grid, skipping the frames in which no routine
    // is due and no tween starts or ends (the same frames, routines and tweens as 1/60 s steps);
    // otherwise fixed steps of this many seconds.
    double fixedStep = 0;
    // One JSON line per roll and one closing line per game, when set.
    std::ostream* trace = nullptr;
    // The house rules of the games played from now on.
    rules::Options rules;
    // Called after every frame step, e.g. to check the board, and once at the end of a game,
    // before the board is cleared.
    std::function<void()> afterStep;
    std::function<void()> atEnd;

    // Sets a board up, plays the next game (or game number `game`) to its end with that game's
    // seed and clears the board the way Home does.
    SimGameResult PlayGame();
    SimGameResult PlayGame(int game);

    engine::Scene& scene() { return *scene_; }
    const BoardObjects& board() const { return board_; }
    int GamesPlayed() const { return games_; }

private:
    class Observer;
    void NewScene();
    void Step();
    void PlaySeatZero();

    PlayerCount players_;
    std::uint64_t seed_;
    engine::IResources& resources_;
    engine::SeededRandom random_;
    engine::MainThreadQueue mainThread_;
    std::unique_ptr<engine::Scene> scene_;
    BoardObjects board_;
    std::unique_ptr<Observer> observer_;
    // Seat 0's die and pieces as PlaySeatZero reads them after every step.
    engine::TapArea* dieCollider_ = nullptr;
    const engine::SceneObject* dieObject_ = nullptr;
    std::vector<engine::TapArea*> seatZeroColliders_;
    long frame_ = 0;
    int games_ = 0;
    int gamesOnScene_ = 0;
};

}  // namespace ludo::app
