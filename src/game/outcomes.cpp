/*
 * Answers the rules engine's requests for a roll or a piece, either from random numbers and the
 * bot rules or from a prepared queue. Both Roll methods run the rules on a copy of the state, so
 * the game itself changes when the caller applies the result. The queue is read strictly from the
 * front, and a request that its front entry does not fit counts as a miss.
 */
#include "game/outcomes.hpp"

#include "engine/devices.hpp"

namespace ludo {

std::optional<rules::RollResult> LocalOutcomes::Roll(const rules::State& s, int seat, int forcedFace) {
    rules::State probe = s;
    // The pointer is dereferenced unchecked, so SetRandom must come first; GenerateDiceCount calls
    // it before each roll.
    engine::IRandom& random = *random_;
    return rules::Roll(probe, seat, [&random](int lo, int hi) { return random.Uniform(lo, hi); }, forcedFace);
}

std::optional<int> LocalOutcomes::Choose(const rules::State& s, int seat, int face, std::uint8_t movable,
                                         BotLevel level, std::uint64_t seed) {
    int chosen = rules::BotChoiceAmong(s, seat, face, movable);
    // With fewer than two movable pieces there is nothing to weigh, so the first choice stands at
    // any level.
    if (level != BotLevel::Normal && rules::CountPieces(movable) >= 2)
        chosen = rules::LevelChoice(level, s, seat, face, movable, seed);
    return chosen;
}

std::optional<rules::RollResult> ScriptedOutcomes::Roll(const rules::State& s, int seat, int forcedFace) {
    // An entry of the wrong kind stays at the front: a choice has face 0 and is not used up by a
    // roll.
    if (outcomes_.empty() || outcomes_.front().face < 1 || outcomes_.front().face > 6) {
        ++misses_;
        return std::nullopt;
    }
    const int drawn = outcomes_.front().face;
    outcomes_.pop_front();
    // The face given is the number drawn; a third six asks the list once more for its 1 to 5.
    rules::State probe = s;
    bool second = false;
    rules::RollResult r = rules::Roll(
        probe, seat,
        [&](int lo, int hi) {
            if (!second) {
                second = true;
                return drawn;
            }
            if (!outcomes_.empty() && outcomes_.front().face >= lo && outcomes_.front().face <= hi) {
                const int f = outcomes_.front().face;
                outcomes_.pop_front();
                return f;
            }
            // The rules need a number here, so the lowest allowed one stands in and the front
            // entry stays.
            ++misses_;
            return lo;
        },
        forcedFace);
    return r;
}

std::optional<int> ScriptedOutcomes::Choose(const rules::State&, int, int, std::uint8_t movable, BotLevel,
                                            std::uint64_t) {
    if (outcomes_.empty() || outcomes_.front().face != 0) {
        ++misses_;
        return std::nullopt;
    }
    const int piece = outcomes_.front().piece;
    outcomes_.pop_front();
    // A piece the rules do not let move is no outcome of this roll.
    if (piece >= 0 && !((movable >> piece) & 1)) {
        // The entry is already used up here. With movable 0b0101, piece 2 passes, piece 1 is
        // refused, and -1 skips the test.
        ++misses_;
        return std::nullopt;
    }
    return piece;
}

}  // namespace ludo
