#pragma once
// One playing piece: its seat, number, place on its path, highlight, tap area and pictures.
#include "engine/name.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/tap.hpp"

namespace ludo {

class GameLogic;

class GamePiece : public engine::Component {
public:
    // Parts wired by the piece template.
    engine::SpriteRenderer* pieceColorPicture = nullptr;
    engine::SpriteRenderer* pieceShadowPicture = nullptr;
    engine::SpriteRenderer* piecePlusSignPicture = nullptr;
    engine::SceneObject* movePart = nullptr;   // the piece object itself
    engine::SceneObject* scalePart = nullptr;  // child carrying the pictures; shrunk on shared cells
    engine::SceneObject* piecePlusSign = nullptr;
    engine::CircleTapArea* pieceCollider = nullptr;
    // The ring that pulses around the piece while it may be moved, tinted in its seat's colour.
    engine::SpriteRenderer* pieceHighlightPicture = nullptr;
    engine::Color highlightColor{1, 1, 1, 1};

    int playerID = 0;
    int pieceID = 0;
    int currentIndex = -1;        // path index: -1 at home, 0..56
    int currentGlobalIndex = -1;  // global index of the cell, -1 at home
    bool isScaleDown = false;

    void Awake() override;  // routes taps on pieceCollider to OnTap

    bool IsMovable(int diceCount) const;
    bool IsOnHome() const { return currentIndex == -1; }
    bool IsReachedOnDestination() const { return currentIndex == 56; }
    void EnableMovableIndication();
    void DisableMovableIndication();
    void EnableCollider();
    void DisableCollider();
    void SetPieceProperties(const engine::Sprite& sprite, engine::Vec2 homeposition, GameLogic* gameLogicRef,
                            int playerid, int pieceid);
    void ResetPiecePropertiesOnKill();
    void SetSortingLayerTo(const engine::Name& _sortingLayerName);
    // A tap on the piece: asks the rules engine to move it.
    void OnTap();

    engine::Vec2 HomePosition() const { return homePosition; }

private:
    engine::Vec2 homePosition;
    GameLogic* GameLogicRef = nullptr;
};

}  // namespace ludo
