/*
 * Plays one clip per cue through a single audio source, and keeps the stored sound setting, the
 * button pictures and the global volume in step. Awake looks up that source, so no cue may come
 * before it. With sound off, cues still reach the source; the global volume is what silences them.
 */
#include "ui/audio_fx.hpp"

namespace ludo {

namespace {
constexpr const char* kSoundKey = "sound";
}

void AudioFX::Awake() {
    oneShotAudioSource = gameObject().GetComponent<engine::AudioSource>();
    const auto* prefs = scene().devices().prefs;
    ShowState(!prefs || prefs->GetInt(kSoundKey, 1) == 1);
}

void AudioFX::PieceMove() { Play(0); }
void AudioFX::DiceUnRoll() { Play(1); }
void AudioFX::DiceRoll() { Play(2); }
void AudioFX::PieceAtFinalHome() { Play(3); }
void AudioFX::PieceCaptured() { Play(4); }
void AudioFX::ToggleSelectionChange() {
    if (!holdToggleCue) Play(5);
}
void AudioFX::ButtonClicked() { Play(6); }
void AudioFX::GameOver() { Play(7); }

void AudioFX::SoundOnOff() {
    auto& prefs = *scene().devices().prefs;
    // The stored value decides, not the current volume: anything but 1 counts as off.
    const bool wasOn = prefs.GetInt(kSoundKey, 1) == 1;
    // A stored 0, or a stray 2, counts as off, so the tap shows on and stores 1.
    ShowState(!wasOn);
    prefs.SetInt(kSoundKey, wasOn ? 0 : 1);
}

void AudioFX::Play(int index) { oneShotAudioSource->PlayOneShot(audioFxClips[index]); }

void AudioFX::ShowState(bool on) {
    for (auto* image : buttonImages)
        if (image) image->sprite = soundOnOffSprites[on ? 0 : 1];
    engine::SetGlobalVolume(scene(), on ? 1.0f : 0.0f);
}

}  // namespace ludo
