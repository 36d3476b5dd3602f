#pragma once
// Whose turn it is, at a glance: a glow round the yard of the seat to play, "You" and "Bot" by
// each corner's die in a WithBot game, a short "No move" note by the die of a roll that left
// nothing to move, "Your turn" by the user's die while it waits for a roll (in a game against bots
// or online) and "+1 roll" by the die of a seat that captured; by a die that stands beside the
// board, the seat's rank once it is home. It watches the rules engine and the board; it decides
// nothing.
#include <array>
#include <string>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {

class GameBoardSetup;
class GameLogic;
class GameUI;
class SeatNames;

class TurnIndicator : public engine::Component {
public:
    GameLogic* gameLogic = nullptr;
    GameBoardSetup* boardSetup = nullptr;
    GameUI* gameUI = nullptr;  // the theme's seat colours
    SeatNames* names = nullptr;  // the seats' names in pass-and-play, shown as their labels
    engine::SceneObject* gameplayBoard = nullptr;
    engine::SceneObject* yardMarker = nullptr;   // on the board: moved to the yard of the seat to play
    engine::SpriteRenderer* yardGlow = nullptr;  // part of the marker, tinted in the seat's colour
    std::array<engine::UIText*, 4> seatLabels{};        // by corner - 1: "You" or "Bot"
    std::array<engine::SceneObject*, 4> noMoveNotes{};  // by corner - 1
    // By corner - 1: the seat's rank ("1st") once it is home, under its label, shown while its die
    // stands beside the board (a landscape window).
    std::array<engine::UIText*, 4> rankLabels{};
    std::array<engine::SceneObject*, 4> dice{};          // by corner - 1: where the labels and notes go
    std::array<engine::SceneObject*, 4> extraRollNotes{};  // by corner - 1: "+1 roll"
    engine::SceneObject* yourTurnPill = nullptr;           // "Your turn", beyond the user's label
    float noMoveSeconds = 1.2f;     // how long a "No move" note stays
    float extraRollSeconds = 1.5f;  // how long a "+1 roll" note stays
    // In an online game: what each seat's corner says (its name, "You" or "Bot", and a mark when
    // away), by seat; set by the online play.
    std::array<std::string, 4> onlineLabels{};

    // Called when a roll of `seat` leaves no piece to move.
    void ShowNoMove(int seat);
    // Called when `seat` captures: the capture earns it another roll.
    void ShowExtraRoll(int seat);
    // The corner (1..4) whose yard glows; 0 when none does.
    int GlowingCorner() const;

    void Update() override;

    // Puts a canvas object beside the die of `corner`, `gap` canvas pixels from it: towards the
    // middle of the screen, or away from the board for a die beside it; `rowsDown` rows of the
    // object's height lower.
    void Place(engine::SceneObject& uiObject, int corner, float gap = 6, int rowsDown = 0) const;
    // The canvas point at the centre of the die of `corner`, and half the die's width there.
    engine::Vec2 DieCentre(int corner, float& dieHalf) const;

private:
    // A note by the die of `corner`: as Place over or under the board, under the die beside it.
    void PlaceNote(engine::SceneObject& note, int corner, float gap) const;
    void PlaceRanks(const std::array<int, 4>& seatOfCorner);
    bool BesideTheBoard(int corner) const;
    std::array<double, 4> noteUntil{};  // scene time each corner's note goes, by corner - 1
    std::array<double, 4> extraRollUntil{};
    // How far beyond the die a pill goes to stand clear of the corner's label, when it shows.
    float LabelGap(int corner) const;
    int glowing_ = 0;
};

}  // namespace ludo
