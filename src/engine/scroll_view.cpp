#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui.hpp"

namespace engine {

ScrollView* EnclosingScrollView(const SceneObject& obj) {
    for (const SceneObject* p = obj.Parent(); p; p = p->Parent())
        if (auto* view = p->GetComponent<ScrollView>()) return view;
    return nullptr;
}

void ScrollView::Awake() {
    if (content) restY_ = content->localPosition.y;
}

float ScrollView::MaxOffset() const {
    const auto* window = gameObject().GetComponent<UIRect>();
    if (!content || !window) return 0;
    float top = -std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
    for (const auto& child : content->Children()) {
        const auto* rect = child->GetComponent<UIRect>();
        if (!rect || !child->ActiveSelf() || child->IsDestroyed()) continue;
        top = std::max(top, child->localPosition.y + rect->size.y / 2);
        bottom = std::min(bottom, child->localPosition.y - rect->size.y / 2);
    }
    if (bottom > top) return 0;  // nothing in the list
    const float half = window->size.y / 2;
    const float gap = std::max(0.0f, half - (restY_ + top));  // above the first item, at rest
    return std::max(0.0f, (gap - half) - (restY_ + bottom));
}

void ScrollView::ScrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, MaxOffset());
    Place();
}

bool ScrollView::InWindow(Vec2 canvasPoint) const {
    const auto* window = gameObject().GetComponent<UIRect>();
    return window && window->Contains(canvasPoint);
}

bool ScrollView::OnTop(Vec2 canvasPoint) const {
    if (!InWindow(canvasPoint)) return false;
    for (const SceneObject* o = scene().UiTapTarget(canvasPoint); o; o = o->Parent())
        if (o == &gameObject()) return true;
    return false;
}

void ScrollView::ScrollIntoView(const UIRect& rect, float margin) {
    const auto* window = gameObject().GetComponent<UIRect>();
    if (!window) return;
    // In the window's own height: where the rectangle's edges are now (an upright list).
    const float y = rect.CentreCanvas().y - window->CentreCanvas().y;
    const float half = window->size.y / 2;
    const float m = std::min(margin, std::max(0.0f, (window->size.y - rect.size.y) / 2));
    const float top = y + rect.size.y / 2 + m, bottom = y - rect.size.y / 2 - m;
    // Content moves up as the offset grows, so a rectangle below the window needs a larger offset.
    if (top > half) {
        ScrollBy(-(top - half));
    } else if (bottom < -half) {
        ScrollBy(-half - bottom);
    }
}

void ScrollView::Place() {
    if (content) content->localPosition.y = restY_ + offset_;
    if (!bar) return;
    const auto* window = gameObject().GetComponent<UIRect>();
    const float max = MaxOffset();
    SceneObject& thumb = bar->gameObject();
    if (!window || max <= 0) {
        if (thumb.ActiveSelf()) thumb.SetActive(false);
        return;
    }
    // The thumb's share of the track is the window's share of the whole list.
    const float track = window->size.y;
    const float h = std::max(track * track / (track + max), std::min(track, 24.0f));
    bar->size.y = h;
    thumb.localPosition.y = track / 2 - h / 2 - (track - h) * (offset_ / max);
    if (!thumb.ActiveSelf()) thumb.SetActive(true);
}

bool ScrollView::StillInside(const SceneObject* control) const {
    if (!control || !content) return false;
    // The held control may have gone with a rebuilt list: only a live one under the content counts.
    std::vector<UIButton*> buttons;
    std::vector<UIToggle*> toggles;
    content->GetComponentsInChildren(buttons);
    content->GetComponentsInChildren(toggles);
    for (auto* b : buttons)
        if (&b->gameObject() == control) return control->ActiveInHierarchy();
    for (auto* t : toggles)
        if (&t->gameObject() == control) return control->ActiveInHierarchy();
    return false;
}

void ScrollView::Pointer() {
    for (const PointerEvent& e : scene().PointerEvents()) {
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                if (heldFrame_ != scene().FrameCount()) held_ = nullptr;  // held by an earlier press
                pressed_ = OnTop(Scene::ReferenceToCanvas(e.reference));
                dragging_ = false;
                pressAt_ = e.reference;
                lastY_ = e.reference.y;
                if (!pressed_) held_ = nullptr;
                break;
            case PointerEvent::Kind::Move:
                if (!pressed_) break;
                if (!dragging_ && std::hypot(e.reference.x - pressAt_.x, e.reference.y - pressAt_.y) > dragThreshold) {
                    dragging_ = true;
                    held_ = nullptr;  // a drag of the list, not a tap on what it started on
                }
                // The content follows the pointer: up the screen scrolls further down the list.
                if (dragging_) ScrollBy(lastY_ - e.reference.y);
                lastY_ = e.reference.y;
                break;
            case PointerEvent::Kind::Up:
                if (pressed_ && !dragging_ && StillInside(held_)) Scene::PressControl(*held_);
                pressed_ = dragging_ = false;
                held_ = nullptr;
                break;
        }
    }
}

void ScrollView::Update() {
    const Scene& s = scene();
    Pointer();
    for (const WheelEvent& w : s.WheelEvents())
        if (OnTop(Scene::ReferenceToCanvas(w.reference))) ScrollBy(-w.notches * wheelStep);
    const auto* window = gameObject().GetComponent<UIRect>();
    const bool paging =
        s.KeyPressed("pagedown") || s.KeyPressed("pageup") || s.KeyPressed("home") || s.KeyPressed("end");
    if (paging && window && OnTop(window->CentreCanvas())) {
        const float page = std::max(window->size.y - wheelStep, wheelStep);
        if (s.KeyPressed("pagedown")) ScrollBy(page);
        if (s.KeyPressed("pageup")) ScrollBy(-page);
        if (s.KeyPressed("home")) ScrollTo(0);
        if (s.KeyPressed("end")) ScrollTo(MaxOffset());
    }
    // Items added, removed or resized since the last step keep the offset within the list.
    if (content)
        if (auto* layout = content->GetComponent<VerticalLayout>()) layout->Arrange();
    ScrollTo(offset_);
}

}  // namespace engine
