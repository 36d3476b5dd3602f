// The batch of games in vector lanes: the instruction sets, chosen once, and the tables the lanes
// read the board from. The lanes' program is batch_lanes.inl, compiled here once per instruction set.
#include "rules/batch.hpp"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUDO_BATCH_X86 1
#include <immintrin.h>
#else
#define LUDO_BATCH_X86 0
#endif

namespace ludo::rules::batch {

namespace {

// The board as the lanes read it: entry seat * 64 + path index is the cell, with bit 8 set where
// the cell is safe.
struct Tables {
    // Each seat's row takes 64 entries, so entries from kPathLength on stay zero.
    alignas(64) int path[kMaxSeats * 64]{};
    int start[kMaxSeats]{};
    bool startSafe[kMaxSeats]{};
};

Tables TablesOf(const Board& board, int seats) {
    Tables t;
    for (int s = 0; s < seats; ++s) {
        for (int i = 0; i < kPathLength; ++i) {
            const int g = board.path[static_cast<size_t>(s)][static_cast<size_t>(i)];
            // Seat 1 at path index 5 is entry 69; if its cell is 40 and safe, the entry holds
            // 0x128. The flag stays separable only while cell numbers are below 256.
            t.path[s * 64 + i] = g | (board.safe.Has(g) ? 0x100 : 0);
        }
        t.start[s] = board.path[static_cast<size_t>(s)][0];
        t.startSafe[s] = board.safe.Has(t.start[s]);
    }
    return t;
}

}  // namespace

#if LUDO_BATCH_X86
#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
constexpr int W = 16;
using V = int __attribute__((vector_size(64)));
using U = unsigned __attribute__((vector_size(64)));
// Loads table[at] in all sixteen lanes; the 4 is the byte size of an int. Nothing checks bounds,
// so even a lane whose result goes unused needs an index inside the table.
static inline __attribute__((always_inline)) V Gather(const int* table, V at) {
    return (V)_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, (__m512i)at, table, 4);
}
static inline __attribute__((always_inline)) unsigned Bits(V mask) {
    return _mm512_cmpneq_epi32_mask((__m512i)mask, _mm512_setzero_si512());
}
#include "rules/batch_lanes.inl"
}  // namespace avx512
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
constexpr int W = 8;
using V = int __attribute__((vector_size(32)));
using U = unsigned __attribute__((vector_size(32)));
static inline __attribute__((always_inline)) V Gather(const int* table, V at) {
    return (V)_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, (__m256i)at, _mm256_set1_epi32(-1), 4);
}
// Takes only the sign bit of each lane, so a true lane must be -1, as vector comparisons give. A
// lane holding 1 counts as set in the avx512 version but not here.
static inline __attribute__((always_inline)) unsigned Bits(V mask) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps((__m256i)mask)));
}
#include "rules/batch_lanes.inl"
}  // namespace avx2
#pragma GCC pop_options
#endif

const char* FormName(Form form) {
    switch (form) {
        case Form::Avx2: return "AVX2";
        case Form::Avx512: return "AVX-512";
        default: return "scalar";
    }
}

// The match is exact, so FormName's "AVX2" is refused; `form` keeps its old value when nothing
// matches.
bool ParseForm(const char* text, Form& form) {
    if (std::strcmp(text, "scalar") == 0) return form = Form::Scalar, true;
    if (std::strcmp(text, "avx2") == 0) return form = Form::Avx2, true;
    if (std::strcmp(text, "avx512") == 0) return form = Form::Avx512, true;
    return false;
}

bool FormAvailable(Form form) {
    switch (form) {
        case Form::Scalar: return true;
#if LUDO_BATCH_X86
        case Form::Avx2: return __builtin_cpu_supports("avx2");
        case Form::Avx512: return __builtin_cpu_supports("avx512f");
#endif
        // Without LUDO_BATCH_X86 both vector forms end up here.
        default: return false;
    }
}

Form BestForm() {
    static const Form best = FormAvailable(Form::Avx512) ? Form::Avx512
                             : FormAvailable(Form::Avx2) ? Form::Avx2
                                                         : Form::Scalar;
    return best;
}

bool PlayGames(Form form, const Board& board, int seats, long long first, long long last, Sink& sink, bool tracing,
               int maxRolls) {
    // Scalar is refused although FormAvailable accepts it: false tells the caller that no game was
    // played. The check must precede the calls below, since a processor lacking the instructions
    // would fault, and more than kMaxSeats seats would overrun the tables.
    if (form == Form::Scalar || !FormAvailable(form) || seats < 2 || seats > kMaxSeats) return false;
    const Tables tables = TablesOf(board, seats);
#if LUDO_BATCH_X86
    if (form == Form::Avx512) avx512::Play(tables, seats, first, last, sink, tracing, maxRolls);
    if (form == Form::Avx2) avx2::Play(tables, seats, first, last, sink, tracing, maxRolls);
#else
    (void)tables, (void)first, (void)last, (void)sink, (void)tracing, (void)maxRolls;
#endif
    return true;
}

}  // namespace ludo::rules::batch
