/*
 * Turns a 64-bit seed into repeatable integers within a closed range. Seeding fills four state
 * words, each draw steps them, and queued values are handed out before the seeded generator takes
 * over.
 */
#include "engine/random.hpp"

#include <algorithm>

namespace engine {

namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void SeededRandom::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<std::uint32_t>(a), s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b), s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t SeededRandom::Next() {
    // The result comes from the state as it stood before the step, so it has to be computed first.
    const std::uint32_t result = Rotl(s_[0] + s_[3], 7) + s_[0];
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int SeededRandom::Uniform(int lo, int hi) {
    if (hi <= lo) return lo;
    // The subtraction wraps modulo 2^64, so a negative lo still works: -2 to 3 gives 6. The full
    // int range gives 2^32, which needs the 64-bit type.
    const std::uint64_t range = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    // Lemire's multiply-and-reject: unbiased for every range.
    std::uint64_t m = static_cast<std::uint64_t>(Next()) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
        // This equals 2^32 mod range: for range 6 it is 4, so low halves below 4 are drawn again.
        const auto threshold = static_cast<std::uint32_t>((0x100000000ull - range) % range);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(Next()) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(m >> 32));
}

int ScriptedRandom::Uniform(int lo, int hi) {
    ++draws;
    if (queue.empty()) return fallback_.Uniform(lo, hi);
    const int v = queue.front();
    queue.pop_front();
    return std::clamp(v, lo, hi);
}

}  // namespace engine
