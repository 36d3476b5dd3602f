#pragma once
// The game scene: the board (from the board builder), rank badges, the selection screen, the
// in-game controls and the game-over screen, laid out on the portrait 480 x 854 canvas and arranged
// again beside the board on a landscape one (app/landscape_scene.hpp).
#include <array>
#include <vector>

#include "app/board_builder.hpp"
#include "app/desktop_controls.hpp"
#include "app/game_extras.hpp"
#include "app/privacy_scene.hpp"
#include "app/services_scene.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {
class GameUI;
class KeyboardPlay;
class LandscapeLayout;
}  // namespace ludo

namespace ludo::app {

// Colours of the screens around the board, switched with the theme.
class SceneLook : public engine::Component {
public:
    engine::SpriteRenderer* background = nullptr;  // full-screen, behind everything
    engine::UIImage* gameOverPanel = nullptr;
    std::vector<engine::UIImage*> panelPlates;  // in the panel's colour, over the title's rays
    std::vector<engine::UIText*> texts;  // captions, shown dark on Bright and light on Dark
    void Apply(bool dark);
};

// Shows the object "SoundIsOff" (empty, never drawn) while the sound buttons show sound off, so that
// end-to-end scripts can check the switch with expect-active.
class SoundStateMark : public engine::Component {
public:
    const engine::UIImage* button = nullptr;
    engine::Sprite offPicture;
    engine::SceneObject* mark = nullptr;
    void Update() override;
};

struct GameSceneObjects {
    BoardObjects board;
    GameUI* ui = nullptr;
    KeyboardPlay* keyboard = nullptr;
    SceneLook* look = nullptr;
    GameExtras extras;
    ServicesObjects services;
    PrivacyObjects privacy;
    DesktopControls desktop;
    LandscapeLayout* landscape = nullptr;  // on the object "Background"
};

// Builds every object of the game scene on a scene that has not begun.
GameSceneObjects BuildGameScene(engine::Scene& scene);

}  // namespace ludo::app
