/*
 * Shows one piece's state on the board and passes taps on it to the game. Awake hooks the tap area
 * to OnTap, which hands the piece's seat and number to GameLogic::ChoosePiece. SetPieceProperties
 * supplies those numbers and the GameLogic pointer, so it must run before a tap or
 * ResetPiecePropertiesOnKill. No flag records that the highlight is on: the tween on the plus sign
 * stands for it.
 */
#include "game/game_piece.hpp"

#include "game/game_logic.hpp"
#include "rules/core.hpp"

namespace ludo {

void GamePiece::Awake() {
    if (pieceCollider) pieceCollider->onTap = [this] { OnTap(); };
}

bool GamePiece::IsMovable(int diceCount) const { return rules::IsMovable(currentIndex, diceCount); }

void GamePiece::EnableMovableIndication() {
    auto& tweens = scene().tweens();
    // A running spin means the highlight is already on, so a second call adds no second pair of
    // looping tweens.
    if (tweens.IsTweening(*piecePlusSign)) return;
    // The plus sign shows only while the piece may move; at rest the seat's mark shows instead.
    piecePlusSign->SetActive(true);
    tweens.RotateBy(*piecePlusSign, 180, 0.7f).SetEase(engine::Ease::OutCubic).SetLoop();
    if (pieceHighlightPicture) {
        // A still frame catches the spin at any angle; the ring says "this one" at any moment.
        engine::SceneObject& ring = pieceHighlightPicture->gameObject();
        pieceHighlightPicture->color = highlightColor;
        // DisableMovableIndication cancels the pulse at whatever size it has reached, so the next
        // one has to start again from 1.
        ring.localScale = {1, 1, 0};
        ring.SetActive(true);
        tweens.Scale(ring, {1.22f, 1.22f, 0}, 0.7f).SetEase(engine::Ease::Punch).SetLoop();
    }
}

void GamePiece::DisableMovableIndication() {
    auto& tweens = scene().tweens();
    if (!tweens.IsTweening(*piecePlusSign)) return;
    tweens.Cancel(*piecePlusSign);
    engine::SceneObject* plus = piecePlusSign;
    // The sign stays visible while it turns back to 0 and is hidden when that ends.
    tweens.RotateTo(*plus, 0, 0.5f).SetEase(engine::Ease::OutCubic).OnComplete([plus] { plus->SetActive(false); });
    if (pieceHighlightPicture) {
        engine::SceneObject& ring = pieceHighlightPicture->gameObject();
        tweens.Cancel(ring);
        ring.SetActive(false);
    }
}

void GamePiece::EnableCollider() {
    if (!pieceCollider->enabled) pieceCollider->enabled = true;
}

void GamePiece::DisableCollider() {
    if (pieceCollider->enabled) pieceCollider->enabled = false;
}

void GamePiece::SetPieceProperties(const engine::Sprite& sprite, engine::Vec2 homeposition, GameLogic* gameLogicRef,
                                   int playerid, int pieceid) {
    homePosition = homeposition;
    movePart->localPosition = {homeposition.x, homeposition.y, 0};
    pieceColorPicture->sprite = sprite;
    GameLogicRef = gameLogicRef;
    playerID = playerid;
    pieceID = pieceid;
    DisableMovableIndication();
    DisableCollider();
}

void GamePiece::ResetPiecePropertiesOnKill() {
    scene().tweens().MoveLocal(*movePart, {homePosition.x, homePosition.y, 0}, GameLogicRef->SPEED_FOR_PIECEMOVE_BACKWARD);
    // The indices go home at once, while the picture is still gliding back.
    currentIndex = -1;
    currentGlobalIndex = -1;
}

void GamePiece::SetSortingLayerTo(const engine::Name& _sortingLayerName) {
    pieceColorPicture->sortingLayer = _sortingLayerName;
    pieceShadowPicture->sortingLayer = _sortingLayerName;
    piecePlusSignPicture->sortingLayer = _sortingLayerName;
    if (pieceHighlightPicture) pieceHighlightPicture->sortingLayer = _sortingLayerName;
}

void GamePiece::OnTap() { GameLogicRef->ChoosePiece(playerID, pieceID); }

}  // namespace ludo
