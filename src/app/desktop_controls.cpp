/*
 * Adds speed buttons, a hidden leave question and a keyboard focus ring to a game scene that
 * already stands. The components behind them sit on the GameUI's object, while what the player
 * sees hangs under the gameplay screen or under two new canvases. They are joined by pointers and
 * click callbacks, so order counts: the question is built before the focus, which is handed its
 * panel and its Leave button. The returned pointers refer to components that belong to the scene.
 */
#include "app/desktop_controls.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/translate.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_speed.hpp"
#include "ui/game_ui.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/keyboard_play.hpp"
#include "ui/leave_question.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

const Color kFocusBright = Hex(0x1565C0);  // a strong blue, apart from every seat colour and the gold ring
const Color kFocusDark = Hex(0xFFFFFF);

// A pill button with a large word on it, for the leave question.
engine::UIButton& QuestionButton(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos,
                                 const std::string& word, Color color) {
    // The word is made a child of the image's object, so it moves and hides with the pill.
    engine::UIImage& img = Image(s, name, parent, pos, {150, 54}, "button.svg", true);
    img.color = color;
    Text(s, "Word", &img.gameObject(), {0, 3}, {140, 34}, word, 24, Hex(0xFFFFFF), true);
    return img.gameObject().AddComponent<engine::UIButton>();
}

// Gives null both when no object has the name and when the object has no button, so callers need
// only one test.
engine::UIButton* FindButton(Scene& s, const std::string& name) {
    SceneObject* o = s.Find(name);
    return o ? o->GetComponent<engine::UIButton>() : nullptr;
}

}  // namespace

DesktopControls BuildDesktopControls(Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look,
                                     KeyboardPlay& keys, engine::UIButton& gameHome) {
    DesktopControls out;
    AudioFX* audio = board.audioFX;
    SceneObject& uiObj = ui.gameObject();
    SceneObject* controls = ui.gameplayScreen;
    // Two levels up from the selection panel, so the new canvases are created beside the panel's
    // parent and not inside it. The panel must therefore have a parent when it is set.
    SceneObject* canvasParent = ui.mainSelectionScreenPanel ? ui.mainSelectionScreenPanel->Parent()->Parent() : nullptr;

    // ---- Game speed: one button in the selection screen's bar, one beside the in-game sound button ----
    GameSpeed& speed = uiObj.AddComponent<GameSpeed>();
    out.speed = &speed;
    speed.gameplayScreen = controls;
    // The file name is made from the multiplier itself: a multiplier of 2 asks for
    // art/speed_2.svg. A new entry in kMultipliers needs a picture of that name.
    for (int i = 0; i < 3; ++i) speed.speedSprites[static_cast<size_t>(i)] = {"art/speed_" + std::to_string(GameSpeed::kMultipliers[static_cast<size_t>(i)]) + ".svg", {58, 58}};
    // This button already exists in the menu bar and only gains a callback here. The lambda refers
    // to the component, not to a local, so it stays valid after this function returns.
    if (engine::UIButton* menuSpeed = FindButton(scene, "SpeedButton")) {
        menuSpeed->onClick.push_back([&speed] { speed.OnClickSpeed(); });
        speed.buttonImages.push_back(menuSpeed->gameObject().GetComponent<engine::UIImage>());
    }
    if (SceneObject* caption = scene.Find("SpeedButtonCaption"))
        speed.speedTexts.push_back(caption->GetComponent<engine::UIText>());
    // Without a gameplay screen only the menu's button and caption are registered. With one, a
    // second image and caption join the same lists, so one GameSpeed serves both places.
    if (controls) {
        engine::UIImage& img = Image(scene, "GameSpeedButton", controls, {112, 372}, {56, 56}, "speed_1.svg", true);
        auto& b = img.gameObject().AddComponent<engine::UIButton>();
        b.onClick.push_back([audio] { audio->ButtonClicked(); });
        b.onClick.push_back([&speed] { speed.OnClickSpeed(); });
        speed.buttonImages.push_back(&img);
        engine::UIText& caption = Text(scene, "GameSpeedCaption", controls, {112, 332}, {90, 18}, "", 13, kInkLight);
        look.texts.push_back(&caption);
        speed.speedTexts.push_back(&caption);
    }

    // ---- "Leave the game?", over the game and its panels ----
    SceneObject& questionCanvas = scene.CreateObject("LeaveQuestionCanvas", canvasParent);
    // Order 20 puts the question over the dice record's canvas at 10, and under the focus ring's
    // canvas at 30.
    questionCanvas.AddComponent<engine::Canvas>().sortingOrder = 20;
    SceneObject& question = Rect(scene, "LeaveQuestion", &questionCanvas, {0, 0}, {480, 854});
    // The component goes on the GameUI's object and the panel is a separate one, so hiding the
    // panel does not deactivate the object that holds the component.
    LeaveQuestion& leave = uiObj.AddComponent<LeaveQuestion>();
    out.leaveQuestion = &leave;
    leave.panel = &question;
    leave.homeButton = &gameHome;
    // The shade takes every tap that misses the two buttons, so the game below cannot be played.
    Flat(scene, "Shade", &question, {0, 0}, {480, 854}, {0, 0, 0, 0.55f}, true);
    engine::UIImage& panel = Image(scene, "Panel", &question, {0, 0}, {380, 230}, "panel.svg", true);
    engine::UIText& ask = Text(scene, "Question", &question, {0, 48}, {340, 44}, engine::Tr("Leave the game?"), 30, kInkLight, true);
    look.texts.push_back(&ask);
    // Leave presses Home, whose click is the sound; Stay plays its own.
    engine::UIButton& leaveButton = QuestionButton(scene, "LeaveButton", &question, {-86, -36}, engine::Tr("Leave"), Hex(0xE53935));
    leaveButton.onClick.push_back([&leave] { leave.OnClickLeave(); });
    engine::UIButton& stay = QuestionButton(scene, "StayButton", &question, {86, -36}, engine::Tr("Stay"), Hex(0x43A047));
    stay.onClick.push_back([audio] { audio->ButtonClicked(); });
    stay.onClick.push_back([&leave] { leave.OnClickStay(); });
    leave.stayButton = &stay;
    // Hidden only once it is complete; the speed, keyboard and focus components below keep
    // pointers to the question whether it shows or not.
    question.SetActive(false);
    speed.pauseWhile = &question;
    keys.leaveQuestion = &leave;

    // ---- Keyboard focus over every canvas's controls, with its ring drawn on top ----
    SceneObject& focusCanvas = scene.CreateObject("KeyboardFocusCanvas", canvasParent);
    focusCanvas.AddComponent<engine::Canvas>().sortingOrder = 30;
    SceneObject& ring = Rect(scene, "KeyboardFocus", &focusCanvas, {0, 0}, {10, 10});
    KeyboardFocus& focus = uiObj.AddComponent<KeyboardFocus>();
    out.focus = &focus;
    focus.controlsRoot = &scene.Root();
    focus.ring = ring.GetComponent<engine::UIRect>();
    // The index fixes the side: ringSides[0] is the top, 1 the bottom, 2 the left and 3 the right.
    const char* sides[] = {"Top", "Bottom", "Left", "Right"};
    for (size_t i = 0; i < 4; ++i) {
        engine::UIImage& side = Flat(scene, std::string("Ring") + sides[i], &ring, {0, 0}, {1, 1}, kFocusBright);
        focus.ringSides[i] = side.gameObject().GetComponent<engine::UIRect>();
    }
    // 4 * 8 makes 32 bars, RingArc0 to RingArc31, each created 1 by 1 at the ring's centre.
    for (int k = 0; k < 4 * 8; ++k)  // eight short bars round each corner
        focus.ringArcs.push_back(
            Flat(scene, "RingArc" + std::to_string(k), &ring, {0, 0}, {1, 1}, kFocusBright).gameObject().GetComponent<engine::UIRect>());
    ring.SetActive(false);
    // Play enters the list before Leave. A scene without a Play button still gets a focus, with
    // Leave as its one default button.
    if (engine::UIButton* play = FindButton(scene, "PlayButton")) {
        focus.defaultButtons.push_back(play);
        // Round the whole plate, clear of its cycling colour and of the button's pulse.
        if (SceneObject* plate = play->gameObject().Parent())
            focus.ringAround.push_back({play, plate->GetComponent<engine::UIRect>()});
    }
    focus.defaultButtons.push_back(&leaveButton);
    focus.gameplayScreen = controls;
    focus.questionOverGame = &question;

    // The ring and the question's panel follow the theme.
    for (const char* name : {"ThemeBright", "ThemeDark"})
        if (SceneObject* t = scene.Find(name))
            if (auto* toggle = t->GetComponent<engine::UIToggle>())
                toggle->onValueChanged.push_back([&ui, &focus, &panel](engine::UIToggle& on) {
                    // A theme change also reaches the toggle that goes off; acting on the one that
                    // comes on recolours once.
                    if (!on.IsOn()) return;
                    // The theme is asked of the GameUI and not read from the toggle's name, so the
                    // same callback serves both toggles.
                    const bool dark = ui.SelectedGameTheme() == GameTheme::Dark;
                    panel.color = dark ? kPanelDark : Color{1, 1, 1, 1};
                    // Needs a UIImage on each side's object, which holds because Flat made them;
                    // the same goes for the arcs.
                    for (engine::UIRect* side : focus.ringSides)
                        side->gameObject().GetComponent<engine::UIImage>()->color = dark ? kFocusDark : kFocusBright;
                    for (engine::UIRect* arc : focus.ringArcs)
                        arc->gameObject().GetComponent<engine::UIImage>()->color = dark ? kFocusDark : kFocusBright;
                });
    return out;
}

}  // namespace ludo::app
