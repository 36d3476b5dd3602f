#include "ui/keyboard_play.hpp"

#include <algorithm>
#include <string>

#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/tap.hpp"
#include "rules/game_logic.hpp"

namespace ludo {

namespace {
bool Reachable(const engine::Scene& scene, const engine::TapArea& area) {
    if (!area.enabled || !area.gameObject().ActiveInHierarchy() || !area.onTap) return false;
    return KeyboardPlay::UiTakingTapAt(scene, engine::Scene::WorldToCanvas(area.CentreWorld())) == nullptr;
}
}  // namespace

// Mirrors the order in which the scene hands a tap to the UI: canvases from the highest sorting
// order down, and within one the last drawn element first.
engine::SceneObject* KeyboardPlay::UiTakingTapAt(const engine::Scene& scene, engine::Vec2 canvasPoint) {
    std::vector<engine::Canvas*> canvases;
    scene.Root().GetComponentsInChildren(canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](engine::Canvas* a, engine::Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    for (engine::Canvas* canvas : canvases) {
        if (!canvas->gameObject().ActiveInHierarchy()) continue;
        std::vector<engine::UIRect*> rects;
        canvas->gameObject().GetComponentsInChildren(rects);
        for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
            engine::SceneObject& o = (*it)->gameObject();
            if (!o.ActiveInHierarchy() || !(*it)->Contains(canvasPoint)) continue;
            auto* ownButton = o.GetComponent<engine::UIButton>();
            auto* ownToggle = o.GetComponent<engine::UIToggle>();
            auto* img = o.GetComponent<engine::UIImage>();
            const bool hit = (img && img->raycastTarget) || (ownButton && ownButton->interactable) ||
                             (ownToggle && ownToggle->interactable);
            if (!hit) continue;
            // A picture inside a control passes the tap to that control.
            for (engine::SceneObject* p = &o; p && p != &canvas->gameObject(); p = p->Parent()) {
                if (auto* b = p->GetComponent<engine::UIButton>()) return b->interactable ? p : &o;
                if (auto* t = p->GetComponent<engine::UIToggle>()) return t->interactable ? p : &o;
            }
            return &o;
        }
    }
    return nullptr;
}

void KeyboardPlay::Update() {
    const engine::Scene& s = scene();
    if (s.KeyPressed("escape") && PressHome()) return;
    if ((s.KeyPressed("space") || s.KeyPressed("return")) && RollLitDie()) return;
    for (int n = 1; n <= 4; ++n)
        if (s.KeyPressed(std::to_string(n)) && ChoosePiece(n)) return;
}

bool KeyboardPlay::PressHome() {
    for (engine::UIButton* button : homeButtons) {
        engine::SceneObject& o = button->gameObject();
        if (!o.ActiveInHierarchy() || !button->interactable) continue;
        auto* rect = o.GetComponent<engine::UIRect>();
        if (!rect || UiTakingTapAt(scene(), rect->CentreCanvas()) != &o) continue;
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

bool KeyboardPlay::ChoosePiece(int number) {
    if (!gameLogic) return false;
    const int seat = gameLogic->TurnIndex();
    std::vector<GamePiece*> choices;
    for (engine::SceneObject* obj : gameLogic->GlobalPieces()) {
        auto* piece = obj->GetComponentInChildren<GamePiece>();
        if (piece && piece->playerID == seat && piece->pieceCollider && Reachable(scene(), *piece->pieceCollider))
            choices.push_back(piece);
    }
    if (number > static_cast<int>(choices.size())) return false;
    choices[number - 1]->pieceCollider->onTap();
    return true;
}

}  // namespace ludo
