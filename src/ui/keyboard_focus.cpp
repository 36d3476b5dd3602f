#include "ui/keyboard_focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace ludo {

namespace {
// Controls whose centres are closer than this in height share a row (reference pixels).
constexpr float kRowTolerance = 24;

int IndexOf(const std::vector<KeyboardFocus::Control>& controls, const engine::Component* c) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].control == c) return static_cast<int>(i);
    return -1;
}

bool SameRow(const KeyboardFocus::Control& a, const KeyboardFocus::Control& b) { return a.row == b.row; }
}  // namespace

std::vector<KeyboardFocus::Control> KeyboardFocus::Reachable() const {
    std::vector<Control> out;
    if (!controlsRoot || !controlsRoot->ActiveInHierarchy()) return out;
    std::vector<engine::UIButton*> buttons;
    std::vector<engine::UIToggle*> toggles;
    controlsRoot->GetComponentsInChildren(buttons);
    controlsRoot->GetComponentsInChildren(toggles);
    auto consider = [&](engine::Component* c, bool interactable) {
        engine::SceneObject& o = c->gameObject();
        if (!interactable || !o.ActiveInHierarchy()) return;
        auto* rect = o.GetComponent<engine::UIRect>();
        if (!rect) return;
        const engine::Vec2 centre = rect->CentreCanvas();
        // Only what a tap on its centre would reach: a panel over it hides it from the keys too.
        // A control of a scrolling list counts while nothing covers the list, even scrolled out of
        // its window: the focus brings it back into view.
        if (const engine::ScrollView* list = engine::EnclosingScrollView(o)) {
            const auto* window = list->gameObject().GetComponent<engine::UIRect>();
            if (!window || !list->OnTop(window->CentreCanvas())) return;
        } else if (scene().UiTapTarget(centre) != &o) {
            return;
        }
        out.push_back({c, rect, centre});
    };
    for (auto* b : buttons) consider(b, b->interactable && b->keyboardFocus);
    for (auto* t : toggles) consider(t, t->interactable);
    // Reading order: rows top to bottom (canvas y grows upwards), then left to right. A row is
    // every control within the tolerance of its topmost one.
    std::sort(out.begin(), out.end(), [](const Control& a, const Control& b) { return a.centre.y > b.centre.y; });
    for (size_t first = 0; first < out.size();) {
        size_t end = first + 1;
        while (end < out.size() && out[first].centre.y - out[end].centre.y < kRowTolerance) ++end;
        std::sort(out.begin() + static_cast<long>(first), out.begin() + static_cast<long>(end),
                  [](const Control& a, const Control& b) { return a.centre.x < b.centre.x; });
        for (size_t i = first; i < end; ++i) out[i].row = static_cast<int>(first);
        first = end;
    }
    return out;
}

bool KeyboardFocus::Serves() const {
    if (gameplayScreen && gameplayScreen->ActiveInHierarchy())
        return questionOverGame && questionOverGame->ActiveInHierarchy();
    return true;
}

void KeyboardFocus::Update() {
    if (typing && typing()) return;
    const engine::Scene& s = scene();
    bool keyed = false;
    for (const char* key : {"tab", "shift+tab", "left", "right", "up", "down", "space", "return", "select"})
        keyed = keyed || s.KeyPressed(key);
    // Nothing to do in a frame without our keys and without a ring to keep in place.
    if (!keyed && !focused_) return;
    std::vector<Control> controls;
    if (Serves()) controls = Reachable();
    // A control that left the screen (or went under a panel) takes the focus with it.
    if (focused_ && IndexOf(controls, focused_) < 0) focused_ = nullptr;
    if (keyed && !controls.empty()) {
        bool moved = false;
        for (const char* key : {"tab", "shift+tab", "left", "right", "up", "down"})
            if (!moved && s.KeyPressed(key)) {
                Move(controls, key);
                moved = true;
            }
        if (moved) ShowFocused();
        if (!moved && (s.KeyPressed("space") || s.KeyPressed("return") || s.KeyPressed("select"))) {
            engine::UIButton* preset = nullptr;
            // A controller's A ("select") chooses what is focused, and presses the default only
            // when nothing is.
            if (s.KeyPressed("return") || (s.KeyPressed("select") && !focused_))
                for (auto* b : defaultButtons)
                    if (!preset && b && IndexOf(controls, b) >= 0) preset = b;
            if (preset) {
                preset->Click();
            } else if (focused_) {
                Choose();
            }
            // What was chosen may have changed the screen.
            controls = Serves() ? Reachable() : std::vector<Control>{};
        }
    }
    PlaceRing(controls);
}

void KeyboardFocus::Move(const std::vector<Control>& controls, const std::string& key) {
    const int n = static_cast<int>(controls.size());
    const int at = IndexOf(controls, focused_);
    if (at < 0) {
        focused_ = controls[key == "shift+tab" ? n - 1 : 0].control;
        return;
    }
    const Control& from = controls[at];
    int to = at;
    if (key == "tab") {
        to = (at + 1) % n;
    } else if (key == "shift+tab") {
        to = (at + n - 1) % n;
    } else if (key == "right") {
        if (at + 1 < n && SameRow(controls[at + 1], from)) to = at + 1;
    } else if (key == "left") {
        if (at > 0 && SameRow(controls[at - 1], from)) to = at - 1;
    } else {
        // Up and down: the next row above or below, at the control nearest across: the one whose
        // edge lies nearest, and of those the one whose centre does (a wide control right above
        // wins over a small one whose centre is nearer).
        const int dir = key == "down" ? 1 : -1;
        int row = -1;
        std::pair<float, float> best{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        const Box fromBox = BoxOf(*from.rect);
        for (int i = at + dir; i >= 0 && i < n; i += dir) {
            const Control& c = controls[i];
            if (SameRow(c, from)) continue;
            if (row < 0) row = c.row;
            if (c.row != row) break;
            const Box b = BoxOf(*c.rect);
            const float gap = std::max({0.0f, b.min.x - fromBox.max.x, fromBox.min.x - b.max.x});
            const std::pair<float, float> score{gap, std::fabs(c.centre.x - from.centre.x)};
            // A tie goes to the left one (the row is walked from the right going up).
            if (score < best || (dir < 0 && score == best)) {
                best = score;
                to = i;
            }
        }
    }
    focused_ = controls[to].control;
}

void KeyboardFocus::ShowFocused() {
    auto* rect = focused_ ? focused_->gameObject().GetComponent<engine::UIRect>() : nullptr;
    engine::ScrollView* list = focused_ ? engine::EnclosingScrollView(focused_->gameObject()) : nullptr;
    if (rect && list) list->ScrollIntoView(*rect, ringMargin + ringThickness);
}

void KeyboardFocus::Choose() {
    if (auto* b = dynamic_cast<engine::UIButton*>(focused_)) {
        b->Click();
    } else if (auto* t = dynamic_cast<engine::UIToggle*>(focused_)) {
        t->Click();
    }
}

KeyboardFocus::Box KeyboardFocus::BoxOf(const engine::UIRect& rect) {
    const engine::Vec2 c = rect.CentreCanvas();
    // The screen's scale (a screen shrunk above a banner), not the control's own pulse.
    const engine::SceneObject* parent = rect.gameObject().Parent();
    const engine::Vec2 scale = parent ? parent->WorldMatrix().Scale() : engine::Vec2{1, 1};
    const engine::Vec2 half{rect.size.x * scale.x / 2, rect.size.y * scale.y / 2};
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

float KeyboardFocus::RingReach(const Box& control, const engine::SceneObject& object) const {
    float reach = ringMargin + ringThickness;
    // The texts of the control's own screen: the panel it sits on, under its canvas.
    const engine::SceneObject* screen = &object;
    while (screen->Parent() && screen->Parent()->Parent() && !screen->Parent()->GetComponent<engine::Canvas>())
        screen = screen->Parent();
    std::vector<engine::UIText*> texts;
    screen->GetComponentsInChildren(texts);
    for (const engine::UIText* t : texts) {
        const engine::SceneObject& o = t->gameObject();
        const auto* rect = o.GetComponent<engine::UIRect>();
        if (!rect || t->text.empty() || !o.ActiveInHierarchy()) continue;
        const Box b = BoxOf(*rect);
        // How far the control's box could grow before it met the text; below zero the text lies
        // on the control (its label), which the ring goes round anyway.
        const float apart = std::max({b.min.x - control.max.x, control.min.x - b.max.x, b.min.y - control.max.y,
                                      control.min.y - b.max.y});
        if (apart >= 0) reach = std::min(reach, apart);
    }
    return reach;
}

void KeyboardFocus::PlaceRing(const std::vector<Control>& controls) {
    if (!ring) return;
    engine::SceneObject& r = ring->gameObject();
    const int at = IndexOf(controls, focused_);
    if (at < 0) {
        focused_ = nullptr;
        if (r.ActiveSelf()) r.SetActive(false);
        return;
    }
    const Control& c = controls[at];
    // A list may have scrolled since the controls were gathered.
    const engine::Vec2 centre = c.rect->CentreCanvas();
    // The ring waits while the wheel has scrolled the focused control out of its list's window.
    if (const engine::ScrollView* list = engine::EnclosingScrollView(c.rect->gameObject())) {
        const float h = c.rect->size.y / 2;
        if (!list->InWindow({centre.x, centre.y + h}) || !list->InWindow({centre.x, centre.y - h})) {
            if (r.ActiveSelf()) r.SetActive(false);
            return;
        }
    }
    // The ring's parent is a full-screen canvas object, so a canvas point is its local position.
    r.localPosition = {centre.x, centre.y, 0};
    const engine::UIRect* around = c.rect;
    for (const auto& [control, plate] : ringAround)
        if (control == c.control && plate && plate->gameObject().ActiveInHierarchy()) around = plate;
    const Box box = BoxOf(*around);
    const float reach = RingReach(box, c.rect->gameObject());
    const float w = box.max.x - box.min.x + 2 * reach;
    const float h = box.max.y - box.min.y + 2 * reach;
    ring->size = {w, h};
    ShapeRing(w, h, OutlineRadius(around->gameObject(), box) + reach);
    if (!r.ActiveSelf()) r.SetActive(true);
}

float KeyboardFocus::OutlineRadius(const engine::SceneObject& control, const Box& box) {
    const auto* image = control.GetComponent<engine::UIImage>();
    if (const engine::SceneObject* tile = control.ChildCount() > 0 ? control.Child(0) : nullptr; !image && tile && tile->Name() == "Tile")
        image = tile->GetComponent<engine::UIImage>();
    if (!image || image->sprite.image.empty()) return 0;
    const std::string& art = image->sprite.image;
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    if (art.find("toggle_bg") != std::string::npos) return 0.2f * std::min(w, h);  // the tiles' corners
    return std::min(w, h) / 2;  // the picture buttons are discs; pills and word buttons have round ends
}

void KeyboardFocus::ShapeRing(float w, float h, float radius) {
    const float t = ringThickness;
    const int perCorner = static_cast<int>(ringArcs.size() / 4);
    // Without corner pieces, or too little rounding to show, the ring is a box.
    const float R = perCorner > 0 && radius >= t ? std::min({radius, w / 2, h / 2}) : 0.0f;
    const engine::Vec2 places[4][2] = {{{0, (h - t) / 2}, {w - 2 * R, t}},
                                       {{0, -(h - t) / 2}, {w - 2 * R, t}},
                                       {{-(w - t) / 2, 0}, {t, h - 2 * R}},
                                       {{(w - t) / 2, 0}, {t, h - 2 * R}}};
    for (size_t i = 0; i < ringSides.size(); ++i) {
        if (!ringSides[i]) continue;
        ringSides[i]->gameObject().localPosition = {places[i][0].x, places[i][0].y, 0};
        ringSides[i]->size = {std::max(0.0f, places[i][1].x), std::max(0.0f, places[i][1].y)};
    }
    // Each corner a quarter turn of short bars along the middle of the ring's width, each bar a
    // little longer than its share so that they close up.
    constexpr float kPi = 3.14159265f;
    const float rc = std::max(0.0f, R - t / 2);
    const float step = 90.0f / static_cast<float>(std::max(perCorner, 1));
    const float length = 2 * rc * std::tan(step / 2 * kPi / 180) + 2;
    for (size_t k = 0; k < ringArcs.size(); ++k) {
        engine::UIRect* bar = ringArcs[k];
        if (!bar) continue;
        const int corner = static_cast<int>(k) / std::max(perCorner, 1);
        const float sx = corner == 0 || corner == 3 ? 1.0f : -1.0f, sy = corner < 2 ? 1.0f : -1.0f;
        const float degrees = 90.0f * static_cast<float>(corner) + step * (static_cast<float>(k % static_cast<size_t>(std::max(perCorner, 1))) + 0.5f);
        const float a = degrees * kPi / 180;
        engine::SceneObject& o = bar->gameObject();
        o.localPosition = {sx * (w / 2 - R) + rc * std::cos(a), sy * (h / 2 - R) + rc * std::sin(a), 0};
        o.rotation = degrees + 90;
        bar->size = R > 0 ? engine::Vec2{length, t} : engine::Vec2{0, 0};
    }
}

}  // namespace ludo
