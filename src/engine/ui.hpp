#pragma once
// The UI toolkit: a screen-space canvas of 480 x 854 reference pixels with images, texts, buttons and
// toggles. UI objects live under an object carrying a Canvas; an object's local position is the
// centre of its rectangle relative to its parent's centre, in reference pixels, y up.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace engine {

struct Image;  // engine/image_codec.hpp

// The view of the world. The game has one, fixed (engine/view.hpp); canvases name it as theirs.
class Camera : public Component {};

// The first camera of the scene, depth first; nullptr when it has none.
Camera* MainCamera(const Scene& scene);

class Canvas : public Component {
public:
    int sortingOrder = 0;  // canvases with a higher order draw on top and get taps first
    Camera* worldCamera = nullptr;
};

class UIRect : public Component {
public:
    Vec2 size{100, 100};  // reference pixels
    // Whether a canvas point (reference pixels, centre origin, y up) falls inside the rectangle.
    bool Contains(Vec2 canvasPoint) const;
    Vec2 CentreCanvas() const;
};

// Stacks the active children of its object from `top` (reference pixels above the object's centre)
// downwards, each by its rectangle's height and `spacing` apart; a child keeps its own x. Runs every
// frame step, so items added or shown are in place before the frame is drawn.
class VerticalLayout : public Component {
public:
    float top = 0;      // reference pixels
    float spacing = 0;  // reference pixels between two children
    void Update() override { Arrange(); }
    void Arrange();
};

// A list that scrolls: the object's UIRect is a window onto `content` (a child of it), which moves
// up and down inside. Nothing under the content is drawn or tapped outside the window, and a tap in
// the window that misses the content's controls stops there. The mouse wheel and a drag over the
// window scroll it; so do Page Up, Page Down, Home and End while nothing covers it. A press on a
// control inside clicks it at the release, unless the press moved further than `dragThreshold`
// first: then it was a drag of the list.
class ScrollView : public Component {
public:
    SceneObject* content = nullptr;
    UIRect* bar = nullptr;     // an optional thumb, a child of the window; shown while the content overflows
    float wheelStep = 52;      // reference pixels per notch of the wheel
    float dragThreshold = 8;   // reference pixels

    // How far the content is scrolled from its rest (its place when the scene was built), in
    // reference pixels; 0 shows its top.
    float Offset() const { return offset_; }
    // The furthest it scrolls: the content's bottom then sits as far above the window's bottom as
    // its top sits below the window's top at rest; 0 when everything fits.
    float MaxOffset() const;
    void ScrollTo(float offset);  // clamped to [0, MaxOffset()]
    void ScrollBy(float pixels) { ScrollTo(offset_ + pixels); }
    // Scrolls as little as brings the rectangle (somewhere under the content) wholly into the
    // window, `margin` reference pixels clear of its edges where the window is tall enough.
    void ScrollIntoView(const UIRect& rect, float margin = 0);
    // Whether a canvas point (reference pixels, centre origin, y up) falls inside the window.
    bool InWindow(Vec2 canvasPoint) const;
    // Whether a tap at this canvas point reaches the window or something in it: nothing covers it there.
    bool OnTop(Vec2 canvasPoint) const;
    // Keeps a control a mouse press reached, to be clicked when the press ends without a drag.
    void HoldTap(SceneObject& control) {
        held_ = &control;
        heldFrame_ = scene().FrameCount();
    }

    void Awake() override;
    void Update() override;

private:
    void Place();
    void Pointer();
    bool StillInside(const SceneObject* control) const;

    float offset_ = 0;
    float restY_ = 0;  // the content's local y at offset 0
    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressAt_;  // reference pixels
    float lastY_ = 0;
    SceneObject* held_ = nullptr;
    std::uint64_t heldFrame_ = 0;  // the frame step of the press that held it
};

// The nearest scroll view whose content holds the object (on one of its parents); nullptr when none.
ScrollView* EnclosingScrollView(const SceneObject& obj);

class UIImage : public Component {
public:
    Sprite sprite;          // drawn to fill the object's UIRect
    // A picture made while the game runs (a cached icon), drawn in place of the sprite while set.
    std::shared_ptr<const Image> texture;
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // an image that is hit takes the tap even without a control
};

struct TextRun {
    std::string text;
    Color color;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits text with inline <color=#RRGGBBAA>...</color> (or #RRGGBB) mark-up into coloured runs.
// Text outside any tag has the base colour; tags nest; a malformed tag is kept as plain text.
std::vector<TextRun> ParseColorMarkup(const std::string& text, Color base);

class UIText : public Component {
public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 24;  // reference pixels
    Color color{0, 0, 0, 1};
    Align align = Align::Center;
    bool bold = false;
    std::vector<TextRun> Runs() const { return ParseColorMarkup(text, color); }
};

// Draws its object's UIText in the world rather than on a canvas: the object's UIRect size and the
// text's font size are then in world units, and the text sorts with the sprites by layer and order.
class WorldText : public Component {
public:
    Name sortingLayer = "Default";
    int orderInLayer = 0;
};

class UIButton : public Component {
public:
    bool interactable = true;
    bool keyboardFocus = true;  // whether the keyboard's focus may rest on it
    std::vector<std::function<void()>> onClick;
    void Click();
};

class UIToggle;

// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    std::vector<UIToggle*> toggles;
    void NotifyOn(UIToggle& on);
};

class UIToggle : public Component {
public:
    ToggleGroup* group = nullptr;
    SceneObject* checkmark = nullptr;  // shown while the toggle is on
    bool interactable = true;
    std::vector<std::function<void(UIToggle&)>> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Sets the value; a change fires onValueChanged, and turning on turns the group's other toggles off.
    void SetIsOn(bool on);
    // Sets the value without events (for the scene builder).
    void SetIsOnWithoutNotify(bool on);
    // A tap: turns the toggle on, or off where the group allows it.
    void Click();
    void Awake() override;

private:
    bool isOn_ = false;
};

// About how many characters of text at `fontSize` (in the bold face when `bold`) fill a rectangle
// of `size` (reference pixels), for cutting outside text to its place before it is laid out (see
// Shortened in engine/log.hpp).
std::size_t CharsThatFit(Vec2 size, float fontSize, bool bold = false);

// For scene builders: an object under `parent` whose rectangle of `size` is centred at `pos`
// (reference pixels).
SceneObject& CreateRectObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size);
// The same, filled with the picture `art` (a resource path) tinted `color`; unless it `takesTaps`,
// taps go through it.
UIImage& CreateImageObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                           const std::string& art, Color color, bool takesTaps);
// The same, with a centred text; `fontSize` in reference pixels.
UIText& CreateTextObject(Scene& scene, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                         const std::string& text, float fontSize, Color color, bool bold);

}  // namespace engine
