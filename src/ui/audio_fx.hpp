#pragma once
// The game's sound effects and the remembered sound on/off switch ("sound": 1 on, 0 off).
#include <array>

#include "engine/audio.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "game/game_events.hpp"

namespace ludo {

class AudioFX : public engine::Component, public GameSounds {
public:
    // One clip per cue, in cue order: PieceMove, DiceUnRoll, DiceRoll, PieceAtFinalHome,
    // PieceCaptured, ToggleSelectionChange, ButtonClicked, GameOver.
    std::array<engine::AudioClip, 8> audioFxClips;
    std::array<engine::UIImage*, 2> buttonImages{};  // both sound buttons
    std::array<engine::Sprite, 2> soundOnOffSprites;  // 0: sound on, 1: sound off
    // While set, the toggle cue is not played: the game sets toggles itself (remembered choices,
    // a resumed game's), and only a player's tap is heard.
    bool holdToggleCue = false;

    void Awake() override;

    void PieceMove() override;
    void DiceUnRoll() override;
    void DiceRoll() override;
    void PieceAtFinalHome() override;
    void PieceCaptured() override;
    void ToggleSelectionChange();
    void ButtonClicked();
    void GameOver();
    void SoundOnOff();

private:
    void Play(int index);
    void ShowState(bool on);
    engine::AudioSource* oneShotAudioSource = nullptr;
};

}  // namespace ludo
