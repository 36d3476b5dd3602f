#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"

namespace engine {

// ---- Tap areas -------------------------------------------------------------------------------

bool CircleTapArea::Contains(Vec2 world) const {
    const Transform2D m = gameObject().WorldMatrix();
    const Vec2 local = m.Inverse().Apply(world);
    const float dx = local.x - offset.x, dy = local.y - offset.y;
    return dx * dx + dy * dy <= radius * radius;
}

Vec2 CircleTapArea::CentreWorld() const { return gameObject().WorldMatrix().Apply(offset); }

bool PolygonTapArea::Contains(Vec2 world) const {
    if (points.size() < 3) return false;
    const Vec2 p = gameObject().WorldMatrix().Inverse().Apply(world);
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 a = points[i], b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Vec2 PolygonTapArea::CentreWorld() const {
    Vec2 c{0, 0};
    for (Vec2 p : points) c = c + p;
    if (!points.empty()) c = c * (1.0f / static_cast<float>(points.size()));
    return gameObject().WorldMatrix().Apply(c);
}

// ---- UI --------------------------------------------------------------------------------------

bool UIRect::Contains(Vec2 canvasPoint) const {
    const Vec2 local = gameObject().WorldMatrix().Inverse().Apply(canvasPoint);
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

Vec2 UIRect::CentreCanvas() const { return gameObject().WorldPosition(); }

namespace {
bool ParseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned v = static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
    if (hex.size() == 6) v = (v << 8) | 0xFF;
    out = Color::FromHex(v);
    return true;
}
}  // namespace

std::vector<TextRun> ParseColorMarkup(const std::string& text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) {
            runs.back().text += current;
        } else {
            runs.push_back({current, stack.back()});
        }
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 8, "<color=#") == 0) {
            const size_t close = text.find('>', i);
            Color c;
            if (close != std::string::npos && ParseHexColor(text.substr(i + 8, close - i - 8), c)) {
                flush();
                stack.push_back(c);
                i = close + 1;
                continue;
            }
        } else if (text.compare(i, 8, "</color>") == 0 && stack.size() > 1) {
            flush();
            stack.pop_back();
            i += 8;
            continue;
        }
        current += text[i++];
    }
    flush();
    return runs;
}

void UIButton::Click() {
    if (!interactable) return;
    auto handlers = onClick;  // a handler may change the list
    for (auto& h : handlers) h();
}

void ToggleGroup::NotifyOn(UIToggle& on) {
    for (UIToggle* t : toggles)
        if (t != &on && t->IsOn()) t->SetIsOn(false);
}

void UIToggle::Awake() {
    if (checkmark) checkmark->SetActive(isOn_);
}

void UIToggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (checkmark) checkmark->SetActive(on);
}

void UIToggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    if (on && group) group->NotifyOn(*this);
    auto handlers = onValueChanged;
    for (auto& h : handlers) h(*this);
}

void UIToggle::Click() {
    if (!interactable) return;
    if (!isOn_) {
        SetIsOn(true);
    } else if (!group || group->allowSwitchOff) {
        SetIsOn(false);
    }
}

}  // namespace engine
