/*
 * Turns key presses into the taps they stand for, by calling the very handlers a tap would call.
 * Update reads the scene's input each step, notes whether keys or the pointer were used last, then
 * tries Escape, the roll and the piece numbers in that order. The two Reachable tests guard those
 * actions, so a key does nothing while its control is hidden, disabled or covered.
 */
#include "ui/keyboard_play.hpp"

#include <algorithm>
#include <string>

#include "engine/tap.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "ui/leave_question.hpp"

namespace ludo {

namespace {
// Board controls lie under the canvas, so the area's centre must have no UI element that would
// take the tap there.
bool Reachable(const engine::Scene& scene, const engine::TapArea& area) {
    if (!area.enabled || !area.gameObject().ActiveInHierarchy() || !area.onTap) return false;
    return scene.UiTapTarget(engine::Scene::WorldToCanvas(area.CentreWorld())) == nullptr;
}

// A button must itself be what a tap at its centre hits; a panel over it makes it unreachable.
bool Reachable(const engine::Scene& scene, const engine::UIButton* button) {
    if (!button || !button->interactable) return false;
    const engine::SceneObject& o = button->gameObject();
    if (!o.ActiveInHierarchy()) return false;
    auto* rect = o.GetComponent<engine::UIRect>();
    return rect && scene.UiTapTarget(rect->CentreCanvas()) == &o;
}
}  // namespace

void KeyboardPlay::Update() {
    const engine::Scene& s = scene();
    // The pointer is looked at before the keys, so a key pressed in the same step wins.
    for (const engine::PointerEvent& e : s.PointerEvents())
        if (e.kind == engine::PointerEvent::Kind::Down) keysInUse_ = false;
    for (const char* key : {"space", "return", "select", "1", "2", "3", "4"})
        if (s.KeyPressed(key)) keysInUse_ = true;
    // Each success returns, so one step performs at most one action.
    if (s.KeyPressed("escape") && PressHome()) return;
    if ((s.KeyPressed("space") || s.KeyPressed("return") || s.KeyPressed("select")) && RollLitDie()) return;
    for (int n = 1; n <= 4; ++n)
        if (s.KeyPressed(std::to_string(n)) && ChoosePiece(n)) return;
}

bool KeyboardPlay::PressHome() {
    // While the question shows, Home is not tried, even if Stay cannot be reached.
    if (leaveQuestion && leaveQuestion->Asking()) {
        if (!Reachable(scene(), leaveQuestion->stayButton)) return false;
        leaveQuestion->stayButton->Click();
        return true;
    }
    for (engine::UIButton* button : homeButtons) {
        if (!Reachable(scene(), button)) continue;
        if (leaveQuestion && button == leaveQuestion->homeButton)
            leaveQuestion->Ask();
        else
            button->Click();
        return true;
    }
    return false;
}

bool KeyboardPlay::RollLitDie() {
    for (GameDice* die : dice) {
        if (!die || !die->diceCollider || !Reachable(scene(), *die->diceCollider)) continue;
        die->diceCollider->onTap();
        return true;
    }
    return false;
}

std::vector<GamePiece*> KeyboardPlay::Choices() const {
    std::vector<GamePiece*> choices;
    if (!gameLogic) return choices;
    const int seat = gameLogic->TurnIndex();
    for (engine::SceneObject* obj : gameLogic->GlobalPieces()) {
        auto* piece = obj->GetComponentInChildren<GamePiece>();
        if (piece && piece->playerID == seat && piece->pieceCollider && Reachable(scene(), *piece->pieceCollider))
            choices.push_back(piece);
    }
    return choices;
}

// The list is built afresh at each press; with two choices, 3 and 4 do nothing.
bool KeyboardPlay::ChoosePiece(int number) {
    const std::vector<GamePiece*> choices = Choices();
    if (number > static_cast<int>(choices.size())) return false;
    choices[number - 1]->pieceCollider->onTap();
    return true;
}

}  // namespace ludo
