#pragma once
// Where the outcomes the rules engine plays come from: the face of each roll and the piece each
// seat moves. The rules engine asks a source when it needs one and plays what it is given; the
// rules are still the core's (the six rules, legal moves, captures and turn changes are settled on
// the engine's state by the core whatever the source).
//
//   LocalOutcomes    the dice of this device and the core's bot (every local game);
//   ScriptedOutcomes a given list of faces and pieces, in order (tests, replays);
//   the online game's source, which plays what the game server settled.
//
// A source answers at once (a value) or later (nothing now; then it calls GameLogic::PlayRoll or
// GameLogic::PlayChoice when the outcome arrives).
#include <cstdint>
#include <deque>
#include <optional>

#include "rules/bot_level.hpp"
#include "rules/core.hpp"

namespace engine {
class IRandom;
}

namespace ludo {

class OutcomeSource {
public:
    virtual ~OutcomeSource() = default;
    // The roll of `seat` in state `s` (its die was tapped, or a seat not played here is to roll);
    // `forcedFace` 1..6 is the test hook's wish, 0 none. Does not change `s`.
    virtual std::optional<rules::RollResult> Roll(const rules::State& s, int seat, int forcedFace) = 0;
    // The piece a seat not played on this device moves with `face` among `movable` (bit k: piece
    // k may move); -1 for none. `level` and `seed` are the game's bot level and the Easy bot's seed.
    virtual std::optional<int> Choose(const rules::State& s, int seat, int face, std::uint8_t movable,
                                      BotLevel level, std::uint64_t seed) = 0;
    // The player here chose piece k of `seat` (a tap, a key, or the only movable piece): true when
    // the move is to be played now.
    virtual bool Chosen(int seat, int k) {
        (void)seat, (void)k;
        return true;
    }
};

// The dice of this device (the scene's random numbers) and the core's bot: every local game.
class LocalOutcomes final : public OutcomeSource {
public:
    explicit LocalOutcomes(engine::IRandom* random = nullptr) : random_(random) {}
    void SetRandom(engine::IRandom* random) { random_ = random; }
    std::optional<rules::RollResult> Roll(const rules::State& s, int seat, int forcedFace) override;
    std::optional<int> Choose(const rules::State& s, int seat, int face, std::uint8_t movable, BotLevel level,
                              std::uint64_t seed) override;

private:
    engine::IRandom* random_;
};

// A given list of outcomes played in order: each roll takes the next face (as drawn; the six rules
// still apply, so a third six shows the face given for it), each choice of a seat not played here
// the next piece. A list that runs out leaves the rules engine waiting, as for a server that has not
// answered yet.
class ScriptedOutcomes final : public OutcomeSource {
public:
    struct Outcome {
        int face = 0;    // 1..6 for a roll; 0 for a choice
        int piece = -1;  // a choice: the piece, -1 for none
    };
    void Add(Outcome o) { outcomes_.push_back(o); }
    void AddRoll(int face) { outcomes_.push_back({face, -1}); }
    void AddChoice(int piece) { outcomes_.push_back({0, piece}); }
    size_t Left() const { return outcomes_.size(); }
    // How many outcomes were asked for that the list did not have next.
    int Misses() const { return misses_; }

    std::optional<rules::RollResult> Roll(const rules::State& s, int seat, int forcedFace) override;
    std::optional<int> Choose(const rules::State& s, int seat, int face, std::uint8_t movable, BotLevel level,
                              std::uint64_t seed) override;

private:
    std::deque<Outcome> outcomes_;
    int misses_ = 0;
};

}  // namespace ludo
