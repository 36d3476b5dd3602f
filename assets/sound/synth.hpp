#pragma once
// The game's eight sound clips, synthesised at start-up instead of shipped as files.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ludo::sound {

// Indexed as the game's sound component expects its clips.
enum class Cue {
    PieceMove = 0,
    DiceUnRoll = 1,
    DiceRoll = 2,
    PieceAtFinalHome = 3,
    PieceCaptured = 4,
    ToggleSelectionChange = 5,
    ButtonClicked = 6,
    GameOver = 7,
};

inline constexpr int kCueCount = 8;
inline constexpr int kSampleRate = 44100;  // mono, signed 16-bit

// The clip of a cue: the same samples on every call, silent at both ends, and as loud as every
// other clip (see Loudness), peaking below -3 dBFS.
std::vector<int16_t> MakeClip(Cue cue);

// Loudness in LUFS: the ITU-R BS.1770 K-weighted mean square over the loudest 100 ms of the clip
// (a clip shorter than that counts as padded with silence, as the ear hears a short click softer).
double Loudness(const std::vector<int16_t>& samples);

// A short file-like name of the cue, e.g. "piece_move".
std::string_view ClipName(Cue cue);

// A complete RIFF/WAVE file (PCM, mono, 16-bit, kSampleRate) holding the samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples);

}  // namespace ludo::sound
