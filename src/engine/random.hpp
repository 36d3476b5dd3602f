#pragma once
// Random numbers: a seedable generator, and a scripted one for tests and scripts.
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace engine {

// splitmix64: steps `state` on and returns the next word of its sequence, in which every bit of
// the state reaches every bit of the word.
constexpr std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One word mixed: the first word of splitmix64's sequence from `x`.
constexpr std::uint64_t Mix(std::uint64_t x) { return SplitMix(x); }

// The seed of game number `game` of a run seeded with `seed`. Each game's random numbers come from
// the run's seed and the game's number alone, so a game plays the same whichever thread, or
// whichever way, plays it.
constexpr std::uint64_t GameSeed(std::uint64_t seed, std::uint64_t game) { return Mix(Mix(seed) ^ game); }

// Uniform random integers.
class IRandom {
public:
    virtual ~IRandom() = default;
    // A uniformly random integer from lo to hi, both included.
    virtual int Uniform(int lo, int hi) = 0;
};

// A fast seedable generator (xoshiro128++) with an unbiased range reduction.
class SeededRandom : public IRandom {
public:
    explicit SeededRandom(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    int Uniform(int lo, int hi) override;
    // The four words of the generator's state (for generators kept elsewhere, such as vector lanes).
    void Words(std::uint32_t out[4]) const {
        for (int i = 0; i < 4; ++i) out[i] = s_[i];
    }

private:
    std::uint32_t Next();
    std::uint32_t s_[4];
};

// Hands out queued values; when the queue is empty it falls back to a seeded generator.
// A queued value outside the asked range is clamped into it.
class ScriptedRandom : public IRandom {
public:
    explicit ScriptedRandom(std::uint64_t fallbackSeed = 1) : fallback_(fallbackSeed) {}
    void Push(std::initializer_list<int> values) { queue.insert(queue.end(), values); }
    int Uniform(int lo, int hi) override;
    std::deque<int> queue;
    int draws = 0;

private:
    SeededRandom fallback_;
};

}  // namespace engine
