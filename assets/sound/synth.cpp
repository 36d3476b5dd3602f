#include "sound/synth.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ludo::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTargetLoudness = -20.0;  // LUFS over the loudest kLoudnessWindow of each clip
constexpr double kLoudnessWindow = 0.1;    // seconds: about the ear's integration time for short sounds
constexpr double kPeakCeiling = 0.708;     // of full scale: -3 dBFS
constexpr double kFadeInSeconds = 0.005;  // long enough that no clip starts with a click

using Buffer = std::vector<double>;

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kSampleRate + 0.5), 0.0); }

size_t IndexAt(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kSampleRate + 0.5); }

// Fixed-seed xorshift, so the noise is the same on every run and every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Uniform(double lo, double hi) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return lo + (hi - lo) * (static_cast<double>(state_) / 4294967296.0);
    }
    double Next() { return Uniform(-1.0, 1.0); }

private:
    uint32_t state_;
};

// A struck partial: sine at freq Hz from start seconds, amplitude falling by e every decay seconds.
void AddPartial(Buffer& b, double start, double freq, double amp, double decay) {
    const double attack = 0.0015;  // seconds; softens the strike of notes that begin mid-clip
    for (size_t i = IndexAt(start); i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate - start;
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        if (env < 1e-5 && t > attack) break;
        b[i] += amp * env * std::sin(2 * kPi * freq * t);
    }
}

// A decaying sine whose pitch glides exponentially from f0 to f1 Hz over glide seconds.
void AddGlide(Buffer& b, double start, double glide, double f0, double f1, double amp, double decay) {
    double phase = 0;
    for (size_t i = IndexAt(start); i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate - start;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay);
        if (env < 1e-5 && t > 0.002) break;
        const double freq = f0 * std::pow(f1 / f0, std::min(1.0, t / glide));
        phase += 2 * kPi * freq / kSampleRate;
        b[i] += amp * env * std::sin(phase);
    }
}

// A decaying burst of noise; smoothing in (0, 1) darkens it (a one-pole low-pass).
void AddNoiseBurst(Buffer& b, Noise& noise, double start, double amp, double decay, double smoothing) {
    double low = 0;
    for (size_t i = IndexAt(start); i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate - start;
        const double env = std::exp(-t / decay);
        if (env < 1e-5) break;
        low += (noise.Next() - low) * (1 - smoothing);
        b[i] += amp * env * low;
    }
}

// A held brass-like note: a few harmonics, gentle vibrato, short attack and release.
void AddHorn(Buffer& b, double start, double length, double freq, double amp, double release) {
    const std::initializer_list<double> harmonics = {1.0, 0.55, 0.32, 0.18, 0.1};
    const double attack = 0.015;
    double phase = 0;
    const size_t end = std::min(b.size(), IndexAt(start + length));
    for (size_t i = IndexAt(start); i < end; ++i) {
        const double t = static_cast<double>(i) / kSampleRate - start;
        double env = std::min(1.0, t / attack) * (0.75 + 0.25 * std::exp(-t / 0.08));
        env *= std::min(1.0, (length - t) / release);
        const double vibrato = 1 + 0.004 * std::min(1.0, t / 0.2) * std::sin(2 * kPi * 5.5 * t);
        phase += 2 * kPi * freq * vibrato / kSampleRate;
        double v = 0;
        int n = 1;
        for (double h : harmonics) v += h * std::sin(n++ * phase);
        b[i] += amp * env * v;
    }
}

// The K-weighting of ITU-R BS.1770 (a high shelf for the head's effect, then a high-pass), as
// two biquads designed for the sample rate from the filters' analogue parameters.
class KWeighting {
public:
    KWeighting() {
        const double fs = kSampleRate;
        {  // high shelf, +4 dB above about 1.7 kHz
            const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
            const double k = std::tan(kPi * f0 / fs), vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
            const double a0 = 1 + k / q + k * k;
            shelf_ = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                      2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        }
        {  // high-pass at about 38 Hz
            const double f0 = 38.13547087602444, q = 0.5003270373238773;
            const double k = std::tan(kPi * f0 / fs), a0 = 1 + k / q + k * k;
            highPass_ = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        }
    }
    std::vector<double> Apply(const std::vector<double>& in) const { return Run(highPass_, Run(shelf_, in)); }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    static std::vector<double> Run(const Biquad& f, const std::vector<double>& in) {
        std::vector<double> out(in.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double y = f.b0 * in[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            x2 = x1, x1 = in[i], y2 = y1, y1 = y;
            out[i] = y;
        }
        return out;
    }
    Biquad shelf_{}, highPass_{};
};

// Loudness of samples at full scale 1.0: the K-weighted mean square of the loudest window of
// kLoudnessWindow seconds (shorter clips count as padded with silence), in LUFS.
double LoudnessOf(const std::vector<double>& samples) {
    static const KWeighting weighting;
    const std::vector<double> k = weighting.Apply(samples);
    const size_t window = IndexAt(kLoudnessWindow);
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        sum += k[i] * k[i];
        if (i >= window) sum -= k[i - window] * k[i - window];
        loudest = std::max(loudest, sum);
    }
    const double meanSquare = loudest / static_cast<double>(window);
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200.0;
}

// Fades both ends to silence (raised cosine) and scales the clip to kTargetLoudness, so that every
// cue sounds about as loud as every other.
std::vector<int16_t> Finish(Buffer b, double fadeOutSeconds) {
    const auto fade = [&](size_t n, auto at) {
        n = std::min(n, b.size());
        for (size_t i = 0; i < n; ++i) b[at(i)] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / n);
    };
    fade(IndexAt(kFadeInSeconds), [](size_t i) { return i; });
    fade(IndexAt(fadeOutSeconds), [&](size_t i) { return b.size() - 1 - i; });

    const double gain = std::pow(10.0, (kTargetLoudness - LoudnessOf(b)) / 20);
    double peak = 0;
    for (double v : b) peak = std::max(peak, std::abs(v) * gain);
    // Never past the ceiling: a clip that would clip is as loud as it can be without.
    const double scale = 32767.0 * gain * std::min(1.0, kPeakCeiling / std::max(peak, 1e-12));
    std::vector<int16_t> out(b.size());
    std::transform(b.begin(), b.end(), out.begin(),
                   [&](double v) { return static_cast<int16_t>(std::lround(v * scale)); });
    return out;
}

// A soft wooden tock: a low knock with a quickly dying overtone and a breath of noise.
std::vector<int16_t> PieceMove() {
    Buffer b = Silence(0.08);
    Noise noise(0x5eed0001);
    AddGlide(b, 0, 0.03, 560, 470, 1.0, 0.016);
    AddPartial(b, 0, 1290, 0.35, 0.006);
    AddNoiseBurst(b, noise, 0, 0.25, 0.004, 0.6);
    return Finish(std::move(b), 0.02);
}

// The dice shaken in a cup: a string of short, uneven, bright clicks that swells and fades.
std::vector<int16_t> DiceUnRoll() {
    Buffer b = Silence(0.4);
    Noise noise(0x5eed0002);
    const int clicks = 15;
    for (int k = 0; k < clicks; ++k) {
        const double t = 0.012 + k * 0.0235 + noise.Uniform(-0.006, 0.006);
        const double swell = std::sin(kPi * (k + 0.5) / clicks);
        const double amp = (0.55 + 0.45 * noise.Uniform(0, 1)) * (0.35 + 0.65 * swell);
        AddNoiseBurst(b, noise, t, amp, 0.0025, 0.25);
        AddPartial(b, t, noise.Uniform(1900, 3400), 0.45 * amp, 0.004);
    }
    return Finish(std::move(b), 0.02);
}

// The die landing: a dull knock and two smaller bounces.
std::vector<int16_t> DiceRoll() {
    Buffer b = Silence(0.2);
    Noise noise(0x5eed0003);
    const struct { double at, amp; } hits[] = {{0.0, 1.0}, {0.072, 0.45}, {0.125, 0.2}};
    for (const auto& hit : hits) {
        AddGlide(b, hit.at, 0.04, 240, 130, hit.amp, 0.028);
        AddPartial(b, hit.at, 690, 0.35 * hit.amp, 0.009);
        AddNoiseBurst(b, noise, hit.at, 0.5 * hit.amp, 0.005, 0.7);
    }
    return Finish(std::move(b), 0.03);
}

// A bell arpeggio up a major chord (C6 E6 G6 C7), each strike ringing under the next.
std::vector<int16_t> PieceAtFinalHome() {
    Buffer b = Silence(0.6);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; ++k) {
        const double t = 0.07 * k;
        AddPartial(b, t, notes[k], 1.0, 0.11);
        AddPartial(b, t, notes[k] * 2.76, 0.22, 0.05);  // the inharmonic partials that make it a bell
        AddPartial(b, t, notes[k] * 5.40, 0.08, 0.025);
    }
    return Finish(std::move(b), 0.08);
}

// A falling "bloop": a round tone gliding down almost three octaves with a slight wobble.
std::vector<int16_t> PieceCaptured() {
    Buffer b = Silence(0.35);
    const double glide = 0.3;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double wobble = 1 + 0.03 * std::sin(2 * kPi * 16 * t);
        const double freq = 900 * std::pow(150.0 / 900.0, std::min(1.0, t / glide)) * wobble;
        phase += 2 * kPi * freq / kSampleRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.12);
        b[i] = env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
    return Finish(std::move(b), 0.06);
}

// A light, high tick.
std::vector<int16_t> Toggle() {
    Buffer b = Silence(0.04);
    AddPartial(b, 0, 2400, 1.0, 0.006);
    AddPartial(b, 0, 3650, 0.3, 0.003);
    return Finish(std::move(b), 0.012);
}

// A two-part click, press and release, lower and firmer than the toggle tick.
std::vector<int16_t> Button() {
    Buffer b = Silence(0.06);
    Noise noise(0x5eed0007);
    AddPartial(b, 0, 1250, 1.0, 0.01);
    AddPartial(b, 0, 1900, 0.4, 0.006);
    AddNoiseBurst(b, noise, 0, 0.3, 0.003, 0.4);
    AddPartial(b, 0.018, 850, 0.5, 0.009);
    return Finish(std::move(b), 0.015);
}

// A rising horn fanfare (G4 C5 E5 G5) that opens into a held C major chord.
std::vector<int16_t> GameOver() {
    Buffer b = Silence(1.5);
    const double run[] = {392.0, 523.25, 659.25, 784.0};
    for (int k = 0; k < 4; ++k) AddHorn(b, 0.15 * k, k == 3 ? 0.22 : 0.17, run[k], 0.8, 0.04);
    for (double f : {523.25, 659.25, 784.0, 1046.5}) AddHorn(b, 0.66, 0.84, f, 0.45, 0.45);
    return Finish(std::move(b), 0.05);
}

}  // namespace

std::vector<int16_t> MakeClip(Cue cue) {
    switch (cue) {
        case Cue::PieceMove: return PieceMove();
        case Cue::DiceUnRoll: return DiceUnRoll();
        case Cue::DiceRoll: return DiceRoll();
        case Cue::PieceAtFinalHome: return PieceAtFinalHome();
        case Cue::PieceCaptured: return PieceCaptured();
        case Cue::ToggleSelectionChange: return Toggle();
        case Cue::ButtonClicked: return Button();
        case Cue::GameOver: return GameOver();
    }
    return {};
}

double Loudness(const std::vector<int16_t>& samples) {
    std::vector<double> b(samples.size());
    std::transform(samples.begin(), samples.end(), b.begin(), [](int16_t v) { return v / 32768.0; });
    return LoudnessOf(b);
}

std::string_view ClipName(Cue cue) {
    switch (cue) {
        case Cue::PieceMove: return "piece_move";
        case Cue::DiceUnRoll: return "dice_unroll";
        case Cue::DiceRoll: return "dice_roll";
        case Cue::PieceAtFinalHome: return "piece_at_final_home";
        case Cue::PieceCaptured: return "piece_captured";
        case Cue::ToggleSelectionChange: return "toggle";
        case Cue::ButtonClicked: return "button";
        case Cue::GameOver: return "game_over";
    }
    return "";
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + dataBytes);
    size_t at = 0;
    const auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(s[i]);
    };
    const auto u16 = [&](uint32_t v) {
        out[at++] = static_cast<uint8_t>(v & 0xff);
        out[at++] = static_cast<uint8_t>((v >> 8) & 0xff);
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);  // bytes per second
    u16(2);                // bytes per frame
    u16(16);               // bits per sample
    text("data");
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace ludo::sound
