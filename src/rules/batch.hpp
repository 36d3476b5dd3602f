#pragma once
// Many bot-played games at once: the rules of core.hpp as a data-parallel program over vector
// lanes, one game per lane. The state is one array per piece across the games (its path index and
// its cell in every lane), each lane draws from its own generator, and the six rules, the movable
// pieces, the bot's choice, the move with its captures, the ranking and the turn change are masks
// over the lanes; a lane whose game ends takes the next game number. Every step mirrors one
// function of core.cpp (the comments in batch_lanes.inl say which), and a differential test holds
// the games to the core's, roll for roll.
//
// How to use it:
//
//   rules::batch::Form form = rules::batch::BestForm();   // chosen once: AVX-512, AVX2 or none
//   struct Out : rules::batch::Sink { ... Seed(game), End(game), optionally Roll(line) };
//   rules::batch::PlayGames(form, board, seats, first, last, out, tracing);
//
// Every seat plays the rules' own bot (BotChoiceAmong) by the classic rules; games with other bot
// levels or with house rules stay on the core (`ludo simulate --rules` plays them scalar).
#include <array>
#include <cstdint>

#include "rules/core.hpp"

namespace ludo::rules::batch {

// The ways of playing a batch. Scalar is the core's own game loop, one game at a time; the others
// are vector forms, each available only where the build and the processor have it.
enum class Form { Scalar, Avx2, Avx512 };

// "scalar", "AVX2", "AVX-512".
const char* FormName(Form form);
// "scalar", "avx2", "avx512": how the command line names a form; false when the text names none.
bool ParseForm(const char* text, Form& form);
// Whether this build and this processor can play `form`.
bool FormAvailable(Form form);
// The widest available form, asked of the processor once.
Form BestForm();

// A generator's state (xoshiro128++ over four 32-bit words, as engine::SeededRandom keeps it).
using GeneratorState = std::array<std::uint32_t, 4>;

// How a game ended.
struct GameEnd {
    long long game = 0;
    bool finished = false;  // false: it ran out of rolls
    int rolls = 0;
    int winnerCount = 0;
    std::array<std::int8_t, kMaxSeats> winners{};  // in finishing order
    int lastSeat = -1;
};

// One roll, as a trace writes it.
struct RollLine {
    long long game = 0;
    int roll = 0, seat = 0, drawn = 0, face = 0;
    std::uint8_t movable = 0;
    int piece = -1, from = 0, to = 0;
    std::uint16_t captured = 0;  // bit n: piece n (seat * 4 + k) was sent home, in piece order
    int winnerCount = 0;
    std::array<std::int8_t, kMaxSeats> winners{};
    int next = -1;  // -1: the game is over
};

// Where the games come from and go to.
class Sink {
public:
    virtual ~Sink() = default;
    // The generator game number `game` starts from.
    virtual GeneratorState Seed(long long game) = 0;
    // Each roll, in the order of its game's rolls (only when tracing).
    virtual void Roll(const RollLine&) {}
    // The end of a game; games end in any order.
    virtual void End(const GameEnd& end) = 0;
};

// Plays games `first` to `last - 1` on `board` with `seats` seats in one of the vector forms
// (FormAvailable); a game that has not ended after `maxRolls` rolls ends unfinished. False when
// the form is not available here (nothing is played).
bool PlayGames(Form form, const Board& board, int seats, long long first, long long last, Sink& sink, bool tracing,
               int maxRolls);

}  // namespace ludo::rules::batch
