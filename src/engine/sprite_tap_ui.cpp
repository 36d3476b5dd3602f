/*
 * Tests points against tap areas and UI rectangles by carrying the point into the object's own
 * space, so a shape is compared unturned and unscaled. It also stacks children in a column, splits
 * colour markup into runs, builds UI objects on top of CreateRectObject, and handles clicks on
 * buttons and toggles. A toggle's change runs in a fixed order: its own state first, then its
 * group switches the others off, then its handlers are called. Toggles and their group point at
 * each other, and joining is repeated wherever it may not have happened yet.
 */
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"

namespace engine {

// ---- Tap areas -------------------------------------------------------------------------------

namespace {
// The point in an object's local space; false when the object is shrunk to nothing (no inverse).
bool ToLocal(const Transform2D& m, Vec2 p, Vec2& local) {
    if (m.a * m.d - m.b * m.c == 0) return false;
    local = m.Inverse().Apply(p);
    return true;
}
}  // namespace

// Radius and offset are in the object's own units, so a stretched object has an elliptical tap
// area in the world. Squares are compared to avoid a root, and the rim counts as inside.
bool CircleTapArea::Contains(Vec2 world) const {
    Vec2 local;
    if (!ToLocal(gameObject().WorldMatrix(), world, local)) return false;
    const float dx = local.x - offset.x, dy = local.y - offset.y;
    return dx * dx + dy * dy <= radius * radius;
}

Vec2 CircleTapArea::CentreWorld() const { return gameObject().WorldMatrix().Apply(offset); }

bool PolygonTapArea::Contains(Vec2 world) const {
    Vec2 p;
    if (points.size() < 3 || !ToLocal(gameObject().WorldMatrix(), world, p)) return false;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 a = points[i], b = points[j];
        // Even-odd rule: each edge crossed by a ray towards larger x flips the answer. Comparing
        // both ends with the same strict test counts a shared corner once, and it skips level
        // edges, so b.y - a.y is never zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// The plain average of the corners, not the centre of area, so for a hollow shape it can lie
// outside. With no points it is the object's own position.
Vec2 PolygonTapArea::CentreWorld() const {
    Vec2 c{0, 0};
    for (Vec2 p : points) c = c + p;
    if (!points.empty()) c = c * (1.0f / static_cast<float>(points.size()));
    return gameObject().WorldMatrix().Apply(c);
}

// ---- UI --------------------------------------------------------------------------------------

namespace {
// From the object's space to its canvas's (the canvas object itself is the screen, as drawn).
Transform2D CanvasMatrix(const SceneObject& obj) {
    Transform2D m = obj.LocalMatrix();
    // Each parent's matrix goes on the left, so a point passes through the innermost transform
    // first. The walk stops before the canvas, whose own matrix is left out.
    for (const SceneObject* p = obj.Parent(); p && !p->GetComponent<Canvas>(); p = p->Parent()) m = p->LocalMatrix() * m;
    return m;
}
}  // namespace

bool UIRect::Contains(Vec2 canvasPoint) const {
    Vec2 local;
    if (!ToLocal(CanvasMatrix(gameObject()), canvasPoint, local)) return false;
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

Camera* MainCamera(const Scene& scene) { return scene.Root().GetComponentInChildren<Camera>(); }

// Places centres downwards from top, where y is the upper edge of the next item. With top 100,
// spacing 10 and heights 40 and 20, the centres land at 80 and 40. Inactive and destroyed children
// take no room; an active child without a UIRect has no height but still adds one spacing.
void VerticalLayout::Arrange() {
    float y = top;
    for (const auto& child : gameObject().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        const auto* rect = child->GetComponent<UIRect>();
        const float h = rect ? rect->size.y : 0;
        child->localPosition.y = y - h / 2;
        y -= h + spacing;
    }
}

Vec2 UIRect::CentreCanvas() const { return CanvasMatrix(gameObject()).Translation(); }

namespace {
// Every character is checked first because strtoul would accept a sign, leading spaces or 0x, and
// would stop quietly at a bad digit. The output is written only on success.
bool ParseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned v = static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
    // Six digits gain FF as the last byte, so FF8000 becomes FF8000FF and both lengths reach
    // FromHex in the eight-digit form.
    if (hex.size() == 6) v = (v << 8) | 0xFF;
    out = Color::FromHex(v);
    return true;
}
}  // namespace

// The top of the stack is the colour in force. The base colour is never popped, so the stack is
// never empty. A malformed opening tag or a surplus closing tag stays in the text as written, and
// a tag left open colours everything to the end.
std::vector<TextRun> ParseColorMarkup(const std::string& text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        // Neighbours of equal colour are joined, so an empty tag pair between two letters still
        // yields a single run.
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
                // The pending text must be flushed before the stack changes, because flush takes
                // its colour from the top of the stack.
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

SceneObject& CreateRectObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.localPosition = {pos.x, pos.y, 0};
    o.AddComponent<UIRect>().size = size;
    return o;
}

UIImage& CreateImageObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                           const std::string& art, Color color, bool takesTaps) {
    auto& img = CreateRectObject(scene, name, parent, pos, size).AddComponent<UIImage>();
    img.sprite = {art, size};
    img.color = color;
    img.raycastTarget = takesTaps;
    return img;
}

// An estimate, not a measurement. A 200 by 50 box at font size 20 gives 2 lines of 17 characters,
// so 34, or 30 in bold. At least one character always fits, and the cap of 4096 keeps the
// conversion to an integer in range.
std::size_t CharsThatFit(Vec2 size, float fontSize, bool bold) {
    if (fontSize <= 0) return 1;
    // A line is about 1.2 font sizes tall; an average character of the game's font a little over
    // half a font size wide, and more in its bold face.
    const double lines = std::max(1.0, std::floor(size.y / (fontSize * 1.2)));
    const double perLine = std::max(1.0, std::floor(size.x / (fontSize * (bold ? 0.66 : 0.56))));
    return static_cast<std::size_t>(std::min(lines * perLine, 4096.0));
}

UIText& CreateTextObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                         const std::string& text, float fontSize, Color color, bool bold) {
    auto& t = CreateRectObject(scene, name, parent, pos, size).AddComponent<UIText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

void UIButton::Click() {
    if (!interactable) return;
    auto handlers = onClick;  // a handler may change the list
    for (auto& h : handlers) h();
}

namespace {
// A toggle that names its group joins it, even when the builder did not list it there.
void JoinGroup(UIToggle& t) {
    // The search keeps a toggle from being listed twice, so joining again is harmless.
    if (t.group && std::find(t.group->toggles.begin(), t.group->toggles.end(), &t) == t.group->toggles.end())
        t.group->toggles.push_back(&t);
}
}  // namespace

// Joins first, since a toggle can be switched on before its Awake has run. The others go off
// through SetIsOn, so their handlers run too; switching off does not call back into the group,
// which ends the chain.
void ToggleGroup::NotifyOn(UIToggle& on) {
    JoinGroup(on);
    const auto members = toggles;  // a handler may change the list
    for (UIToggle* t : members)
        if (t != &on && t->IsOn()) t->SetIsOn(false);
}

void UIToggle::Awake() {
    JoinGroup(*this);
    if (checkmark) checkmark->SetActive(isOn_);
}

// Changes the state and the checkmark only. Neither the group nor the handlers hear of it, so
// other toggles in the group keep their state.
void UIToggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (checkmark) checkmark->SetActive(on);
}

void UIToggle::SetIsOn(bool on) {
    // Setting the present value again does nothing, so handlers hear only of real changes.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    // The group is settled before this toggle's handlers run, so the handlers of toggles being
    // switched off come first.
    if (on && group) group->NotifyOn(*this);
    auto handlers = onValueChanged;
    for (auto& h : handlers) h(*this);
}

// In a group without allowSwitchOff, clicking the toggle that is on has no effect; another must be
// clicked instead. This limits clicks only, as SetIsOn(false) still works.
void UIToggle::Click() {
    if (!interactable) return;
    if (!isOn_) {
        SetIsOn(true);
    } else if (!group || group->allowSwitchOff) {
        SetIsOn(false);
    }
}

}  // namespace engine
