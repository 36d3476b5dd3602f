/*
 * Checks the generated sound clips, the loudness measure they are levelled by, and the WAV writer.
 * A table gives each cue its expected name and length range, and a parameterized fixture runs the
 * same level, edge and repeatability checks on each row. The loudness measure is itself tested on
 * sine waves whose readings are known, which gives the clip levels their meaning. The WAV tests
 * read the header back byte by byte at fixed offsets. No state is shared between tests: each one
 * makes its own samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "sound/synth.hpp"

namespace ludo::sound {
namespace {

struct ClipCase {
    Cue cue;
    std::string_view name;
    double minSeconds;
    double maxSeconds;
};

// A cue gets the clip checks through its row here. The name also becomes part of the test's name,
// so it must be unique and hold just letters, digits and underscores.
const ClipCase kClips[] = {
    {Cue::PieceMove, "piece_move", 0.06, 0.12},
    {Cue::DiceUnRoll, "dice_unroll", 0.3, 0.5},
    {Cue::DiceRoll, "dice_roll", 0.15, 0.3},
    {Cue::PieceAtFinalHome, "piece_at_final_home", 0.45, 0.8},
    {Cue::PieceCaptured, "piece_captured", 0.25, 0.45},
    {Cue::ToggleSelectionChange, "toggle", 0.025, 0.06},
    {Cue::ButtonClicked, "button", 0.04, 0.09},
    {Cue::GameOver, "game_over", 1.2, 1.8},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClipCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipTest : public testing::TestWithParam<ClipCase> {};

// Largest magnitude in the half-open range from..to, or 0 for an empty range. Working in int lets
// -32768 give 32768, which an int16_t can't hold.
int PeakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST_P(ClipTest, HasItsNameLengthAndAComfortableLevel) {
    const ClipCase& c = GetParam();
    EXPECT_EQ(ClipName(c.cue), c.name);

    const std::vector<int16_t> s = MakeClip(c.cue);
    const double seconds = static_cast<double>(s.size()) / kSampleRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // The edge checks read 32 samples at each end. On a shorter clip s.size() - 32 would wrap
    // around, so the test stops here.
    ASSERT_GT(s.size(), 64u);

    // As loud as every other clip, and never near full scale.
    EXPECT_NEAR(Loudness(s), -20.0, 0.1);
    const int peak = PeakOf(s, 0, s.size());
    // Decibels below full scale: a peak of 16384 gives about -6.02. The limits below therefore
    // allow peaks between roughly 5193 and 23198.
    const double peakDb = 20 * std::log10(peak / 32768.0);
    EXPECT_LT(peakDb, -3.0);
    EXPECT_GT(peakDb, -16.0);

    // Both ends within -30 dBFS, so starting or cutting the clip makes no click.
    EXPECT_LE(PeakOf(s, 0, 32), 1024);
    EXPECT_LE(PeakOf(s, s.size() - 32, s.size()), 1024);
    // The outermost samples are held far tighter than the 32 around them: 64 of 32768 is about -54
    // dB.
    EXPECT_LE(std::abs(s.front()), 64);
    EXPECT_LE(std::abs(s.back()), 64);
}

TEST_P(ClipTest, IsTheSameOnEveryCall) {
    EXPECT_EQ(MakeClip(GetParam().cue), MakeClip(GetParam().cue));
}

INSTANTIATE_TEST_SUITE_P(AllCues, ClipTest, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// Counts sign changes between neighbours, with zero taken as positive: 5, 0, 5 has none and 0, -1
// has one.
int ZeroCrossings(const std::vector<int16_t>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

std::vector<int16_t> Sine(double freq, double amplitude, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * 3.14159265358979 * freq * i / kSampleRate)));
    return s;
}

TEST(Loudness, FollowsTheK_WeightedScaleAndHearsShortSoundsSofter) {
    // A full-scale 1 kHz sine reads -3.01 LUFS; the K-weighting lifts highs and cuts deep lows.
    EXPECT_NEAR(Loudness(Sine(1000, 1.0, 1.0)), -3.01, 0.1);
    // Half the amplitude is 6.02 dB less, so -3.01 becomes -9.03. The 40 ms check further down
    // takes off another 3.98 dB, since 10 * log10(0.4) = -3.98.
    EXPECT_NEAR(Loudness(Sine(1000, 0.5, 1.0)), -9.03, 0.1);
    EXPECT_GT(Loudness(Sine(4000, 0.5, 1.0)), Loudness(Sine(1000, 0.5, 1.0)) + 3);
    EXPECT_LT(Loudness(Sine(30, 0.5, 1.0)), Loudness(Sine(1000, 0.5, 1.0)) - 1);
    // 40 ms of it counts as 40 of the 100 ms the ear sums over.
    EXPECT_NEAR(Loudness(Sine(1000, 0.5, 0.04)), -9.03 + 10 * std::log10(0.4), 0.2);
    EXPECT_LT(Loudness(std::vector<int16_t>(4410, 0)), -100);
}

TEST(CaptureClip, FallsInPitch) {
    const std::vector<int16_t> s = MakeClip(Cue::PieceCaptured);
    // Crossings over stretches of nearly equal length stand in for pitch. More than twice as many
    // in the first third means a fall of over an octave.
    const size_t third = s.size() / 3;
    EXPECT_GT(ZeroCrossings(s, 0, third), 2 * ZeroCrossings(s, 2 * third, s.size()));
}

// Little-endian, as RIFF stores its numbers. The top byte is widened to unsigned before the shift,
// because a byte of 0x80 or more would not fit a signed int after it.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(Wav, HeaderDescribesMono16BitPcmAndHoldsTheSamples) {
    // Picked for the sign and byte order: both extremes, -1 as FF FF, and 0x1234, which must be
    // stored as 34 12.
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    const std::vector<uint8_t> wav = MakeWav(samples);
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(Tag(wav, 0), "RIFF");
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Tag(wav, 8), "WAVE");
    EXPECT_EQ(Tag(wav, 12), "fmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1);  // PCM
    EXPECT_EQ(U16(wav, 22), 1);  // mono
    EXPECT_EQ(U32(wav, 24), static_cast<uint32_t>(kSampleRate));
    EXPECT_EQ(U32(wav, 28), static_cast<uint32_t>(kSampleRate * 2));
    EXPECT_EQ(U16(wav, 32), 2);
    EXPECT_EQ(U16(wav, 34), 16);
    EXPECT_EQ(Tag(wav, 36), "data");
    EXPECT_EQ(U32(wav, 40), 2 * samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(U16(wav, 44 + 2 * i)), samples[i]) << "sample " << i;
}

TEST(Wav, EmptyClipIsAValidFileWithNoData) {
    const std::vector<uint8_t> wav = MakeWav({});
    ASSERT_EQ(wav.size(), 44u);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36.
    EXPECT_EQ(U32(wav, 4), 36u);
    EXPECT_EQ(U32(wav, 40), 0u);
}

}  // namespace
}  // namespace ludo::sound
