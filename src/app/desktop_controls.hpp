#pragma once
// The game scene's desktop controls: the game speed buttons, the keyboard focus over the screens'
// controls and its ring, and the "Leave the game?" question that Escape asks in a game.
#include "app/board_builder.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {
class GameSpeed;
class GameUI;
class KeyboardFocus;
class KeyboardPlay;
class LeaveQuestion;
}  // namespace ludo

namespace ludo::app {

class SceneLook;

struct DesktopControls {
    GameSpeed* speed = nullptr;
    KeyboardFocus* focus = nullptr;
    LeaveQuestion* leaveQuestion = nullptr;  // on the object "LeaveQuestion"
};

// Adds them to a game scene whose screens, keyboard play and Play and Home buttons are built; the
// selection screen's bar holds a button "SpeedButton" with its caption "SpeedButtonCaption".
DesktopControls BuildDesktopControls(engine::Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look,
                                     KeyboardPlay& keys, engine::UIButton& gameHome);

}  // namespace ludo::app
