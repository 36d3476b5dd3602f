#pragma once
// Headless games in which every seat plays the bot's choice, through the real board setup, rules
// engine, tweens and routines on the scene's virtual clock. Seat 0 is a person's seat in the rules;
// the simulation taps its die and picks its piece by the bot's own tests.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/board_builder.hpp"
#include "board_data/game_types.hpp"
#include "engine/devices.hpp"
#include "engine/scene.hpp"

namespace ludo {
class GamePiece;
}

namespace ludo::app {

struct SimGameResult {
    bool finished = false;   // false: the game could not be set up, or stopped with nothing to do
    std::vector<int> winners;  // seats in finishing order
    int lastSeat = -1;         // the one seat that did not finish
    int rolls = 0;
    double seconds = 0;  // game seconds from the setup to the game-over screen
    std::uint64_t steps = 0;
};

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
    // Called after every frame step, e.g. to check the board, and once at the end of a game,
    // before the board is cleared.
    std::function<void()> afterStep;
    std::function<void()> atEnd;

    // Sets a board up, plays the game to its end and clears the board the way Home does.
    SimGameResult PlayGame();

    engine::Scene& scene() { return *scene_; }
    const BoardObjects& board() const { return board_; }
    int GamesPlayed() const { return games_; }

private:
    class Observer;
    void NewScene();
    void Step();
    void PlaySeatZero();

    PlayerCount players_;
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
    // The colliders' enabled flags, read together; places past the seat's pieces read kNeverEnabled.
    static constexpr bool kNeverEnabled = false;
    std::array<const bool*, 4> seatZeroEnabled_{};
    long frame_ = 0;
    int games_ = 0;
    int gamesOnScene_ = 0;
};

}  // namespace ludo::app
