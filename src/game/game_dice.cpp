/*
 * Runs one die through a turn: lit with a blank face, pulsing icon while it waits, tap, spin to a
 * number, dimmed again. A tap stops the pulse and goes to GameLogic with this die's seat; the face
 * to show comes back through PlayRollDiceTween. SetDiceProperties must run before a tap or roll,
 * since it supplies the game logic and the roll time.
 */
#include "game/game_dice.hpp"

#include "game/game_logic.hpp"
#include "game/prefabs.hpp"

namespace ludo {

namespace {
template <typename Cache>
engine::SpriteRenderer& Picture(engine::SceneObject* obj, Cache& cache) {
    // The lookup runs again only when the object pointer differs from the cached one.
    if (cache.object != obj) cache = {obj, obj->GetComponent<engine::SpriteRenderer>()};
    return *cache.picture;
}
}  // namespace

engine::SpriteRenderer& GameDice::FacePicture() { return Picture(diceObject, facePicture); }
engine::SpriteRenderer& GameDice::IconPicture() { return Picture(zorvikIconObject, iconPicture); }

void GameDice::Awake() {
    if (diceCollider) diceCollider->onTap = [this] { OnTap(); };
}

void GameDice::SetDiceProperties(int _id, GameLogic* _gameLogicRef, GameSounds* _AudioFXRef) {
    diceID = _id;
    GameLogicRef = _gameLogicRef;
    AudioFXRef = _AudioFXRef;
    gameObject().SetActive(true);
    // Half the roll time for each half of the animation: 1.0 s gives 0.5 s to shrink and 0.5 s to
    // grow. It is read here only, so a later speed change waits for the next call.
    timeForUnrollNRoll = GameLogicRef->SPEED_FOR_ROLLDICE * 0.5f;
}

void GameDice::InitializeScaleAndRotation() {
    diceObject->localScale = {1, 1, 0};
    diceObject->rotation = 0;
    // A pulse cut short by Home leaves the icon part-way; the next game's pulse starts from rest.
    zorvikIconObject->localScale = {kDiceIconRestScale, kDiceIconRestScale, 0};
}

void GameDice::ShowDice() {
    auto& face = FacePicture();
    face.color = normalColor;
    face.sprite = zeroFace;
    IconPicture().color = normalColor;
}

void GameDice::HideDice() {
    auto& face = FacePicture();
    face.color = hiddenColor;
    face.sprite = zeroFace;
    IconPicture().color = hiddenColor;
    // StopTapDiceTween switched the icon off; a dimmed die shows it again.
    zorvikIconObject->SetActive(true);
}

void GameDice::EnableCollider() {
    if (!diceCollider->enabled) diceCollider->enabled = true;
}

void GameDice::DisableCollider() {
    if (diceCollider->enabled) diceCollider->enabled = false;
}

void GameDice::PlayTapDiceTween() {
    zorvikIconObject->SetActive(true);
    scene().tweens().Scale(*zorvikIconObject, {0.5f, 0.5f, 0}, 1.0f).SetEase(engine::Ease::Punch).SetLoop();
}

void GameDice::StopTapDiceTween() {
    zorvikIconObject->SetActive(false);
    auto& tweens = scene().tweens();
    if (!tweens.IsTweening(*zorvikIconObject)) return;
    tweens.Cancel(*zorvikIconObject);
    // The loop can be cancelled at any point of its pulse, so the resting size is put back by
    // hand.
    zorvikIconObject->localScale = {kDiceIconRestScale, kDiceIconRestScale, 0};
}

void GameDice::PlayRollDiceTween(int rolledDiceFace) {
    const float t = timeForUnrollNRoll;
    auto& tweens = scene().tweens();
    diceObject->localScale = {1, 1, 0};
    diceObject->rotation = 0;
    // Asked for two turns; the tween engine takes the nearer end, one clockwise turn.
    tweens.RotateTo(*diceObject, -720, t).SetEase(engine::Ease::OutQuart);
    if (AudioFXRef) AudioFXRef->DiceUnRoll();
    tweens.Scale(*diceObject, {0.1f, 0.1f, 0}, t).SetEase(engine::Ease::OutQuart).OnComplete([this, t, rolledDiceFace] {
        auto& tw = scene().tweens();
        // The face changes while the die is at its smallest, 0.1. The number must be 1 to 6: a 6
        // takes entry 5.
        FacePicture().sprite = diceFace[rolledDiceFace - 1];
        tw.RotateTo(*diceObject, 720, t).SetEase(engine::Ease::OutQuart);
        if (AudioFXRef) AudioFXRef->DiceRoll();
        tw.Scale(*diceObject, {1, 1, 0}, t).SetEase(engine::Ease::OutQuart);
    });
}

void GameDice::OnTap() {
    StopTapDiceTween();
    GameLogicRef->GenerateDiceCount(diceID);
}

}  // namespace ludo
