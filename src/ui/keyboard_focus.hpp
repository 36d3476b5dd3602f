#pragma once
// Keyboard focus over the controls on screen. The arrow keys and Tab (Shift+Tab back) move a visible
// ring over every button and toggle that a tap could reach at that moment, whichever screen or panel
// they belong to (but not a button kept out of the focus, as the banner advertisement is); Space
// chooses the focused one, as a tap would. Enter presses the first reachable of `defaultButtons`
// (Play on the selection screen, wherever the focus is; Leave on the question), and chooses the
// focused control where none is reachable. A controller's A ("select") chooses the focused control
// and, with nothing focused, presses the default as Enter does. The ring follows the outline of what it rings: round
// around the picture buttons, round-ended around pills, round-cornered around the toggles' tiles. While a game is played the keys belong to the game (KeyboardPlay), unless a question
// shows over it. Moving the focus along a scrolling list scrolls the list with it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {

class KeyboardFocus : public engine::Component {
public:
    engine::SceneObject* controlsRoot = nullptr;  // controls are looked for under it (the canvases)
    engine::UIRect* ring = nullptr;               // the focus ring; shown only while something is focused
    std::array<engine::UIRect*, 4> ringSides{};   // its top, bottom, left and right bars, children of `ring`
    // Its rounded corners: four equal runs of short bars, children of `ring`, one run per corner
    // anticlockwise from the top right.
    std::vector<engine::UIRect*> ringArcs;
    // Controls ringed by a larger picture they sit on (the Play button on its plate), so that the
    // ring stays clear of the picture.
    std::vector<std::pair<const engine::Component*, const engine::UIRect*>> ringAround;
    // The ring stands `ringMargin` clear of the control where it has room; beside a caption it
    // closes in, onto the control's own edge if need be, so that it never covers a word.
    float ringMargin = 3;                         // reference pixels between the control and the ring
    float ringThickness = 4;                      // reference pixels
    std::vector<engine::UIButton*> defaultButtons;
    engine::SceneObject* gameplayScreen = nullptr;  // while it shows, the keys belong to the game...
    engine::SceneObject* questionOverGame = nullptr;  // ... unless this shows too
    // While a name is typed the keys are its letters: the ring stays where it is.
    std::function<bool()> typing;

    // A control the focus can rest on: a button or a toggle, with its rectangle.
    struct Control {
        engine::Component* control = nullptr;  // UIButton or UIToggle
        engine::UIRect* rect = nullptr;
        engine::Vec2 centre;  // canvas point
        int row = 0;          // controls of one row share it
    };
    // The reachable controls in reading order: rows from the top, each row from the left.
    std::vector<Control> Reachable() const;
    // The focused button or toggle, or nullptr.
    engine::Component* Focused() const { return focused_; }

    void Update() override;

private:
    bool Serves() const;
    void Move(const std::vector<Control>& controls, const std::string& key);
    void Choose();
    // Scrolls the list that holds the focused control, if any, until the control and its ring show.
    void ShowFocused();
    void PlaceRing(const std::vector<Control>& controls);
    // A box on the canvas (reference pixels, centre origin, y up), at the size its screen draws it.
    struct Box {
        engine::Vec2 min, max;
    };
    static Box BoxOf(const engine::UIRect& rect);
    // How round the control's outline is: the radius of its corners at the box's size, from its
    // picture (discs, pills, the toggles' tiles); 0 for a plain box.
    static float OutlineRadius(const engine::SceneObject& control, const Box& box);
    void ShapeRing(float w, float h, float radius);
    // How far the ring's outer edge may stand out from the control's box: its margin and thickness,
    // or less where a text of the control's screen lies nearer.
    float RingReach(const Box& control, const engine::SceneObject& object) const;

    engine::Component* focused_ = nullptr;
};

}  // namespace ludo
