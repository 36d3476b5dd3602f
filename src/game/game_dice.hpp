#pragma once
// One die: bright or dimmed look, blank face or a number, the roll animation, the waiting pulse of
// its icon, and taps passed on to the rules engine.
#include <array>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/tap.hpp"

namespace ludo {

class GameLogic;
class GameSounds;

class GameDice : public engine::Component {
public:
    engine::SceneObject* diceObject = nullptr;        // carries the face sprite; turned and scaled by the roll
    engine::SceneObject* zorvikIconObject = nullptr;  // the brand icon shown while the die waits
    std::array<engine::Sprite, 6> diceFace;           // entry f - 1 shows the number f
    engine::Sprite zeroFace;
    engine::PolygonTapArea* diceCollider = nullptr;
    engine::Color normalColor{1, 1, 1, 1};
    engine::Color hiddenColor{0.5f, 0.5f, 0.5f, 1};
    int diceID = 0;

    void Awake() override;  // routes taps on diceCollider to OnTap

    void SetDiceProperties(int _id, GameLogic* _gameLogicRef, GameSounds* _AudioFXRef);
    void InitializeScaleAndRotation();
    void ShowDice();
    void HideDice();
    void EnableCollider();
    void DisableCollider();
    void PlayTapDiceTween();
    void StopTapDiceTween();
    void PlayRollDiceTween(int rolledDiceFace);
    // The tap action, also performed by the turn change for a bot seat.
    void OnTap();

    float TimeForUnrollNRoll() const { return timeForUnrollNRoll; }

private:
    engine::SpriteRenderer& FacePicture();
    engine::SpriteRenderer& IconPicture();

    GameLogic* GameLogicRef = nullptr;
    GameSounds* AudioFXRef = nullptr;  // the game's AudioFX
    float timeForUnrollNRoll = 0.5f;  // seconds, each half of the roll
    // The pictures of diceObject and zorvikIconObject, found once: every turn change recolours them.
    struct CachedPicture {
        engine::SceneObject* object = nullptr;
        engine::SpriteRenderer* picture = nullptr;
    };
    CachedPicture facePicture, iconPicture;
};

}  // namespace ludo
