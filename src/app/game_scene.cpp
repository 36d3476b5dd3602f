/*
 * Builds the whole game scene in one pass and wires its parts together with plain pointers. The
 * board comes first, then the rank badges and the GameUI object, then the canvas screens, and last
 * the features that need those screens. Builders fill in GameUI and SceneLook as they go, so both
 * exist before the first screen is built. At run time SceneLook recolours what was registered with
 * it, and SoundStateMark follows the sound button's picture. A static registration at the end
 * offers the scene under the name "Game".
 */
#include "app/game_scene.hpp"

#include <string>

#include "app/board_marks_scene.hpp"
#include "app/canvas_parts.hpp"
#include "app/commands.hpp"
#include "app/services_scene.hpp"
#include "app/desktop_controls.hpp"
#include "app/game_scene_screens.hpp"
#include "app/how_to_play_scene.hpp"
#include "app/language_scene.hpp"
#include "app/landscape_scene.hpp"
#include "app/online_screens.hpp"
#include "app/rules_panel_scene.hpp"
#include "app/seat_names_scene.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"
#include "ui/generic_win_element.hpp"
#include "ui/keyboard_play.hpp"
#include "ui/online_play.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

const Color kBackgroundBright = Hex(0xF3F6F9);
const Color kBackgroundDark = Hex(0x263238);

}  // namespace

// Takes a bare file name and adds the "art/" folder itself, whereas LayeredSprite below uses its
// path as given and needs the folder in it.
engine::Sprite Art(const std::string& file, Vec2 size) { return {"art/" + file, size}; }

engine::SpriteRenderer& LayeredSprite(Scene& scene, const std::string& name, SceneObject& parent, const std::string& art,
                                      Vec2 size, const std::string& layer, int order) {
    auto& sprite = scene.CreateObject(name, &parent).AddComponent<engine::SpriteRenderer>();
    sprite.sprite = {art, size};
    sprite.sortingLayer = layer;
    sprite.orderInLayer = order;
    return sprite;
}

// The background and the game-over panel may be unset, but the entries of the two lists are used
// without a check, so only non-null pointers may be pushed there.
void SceneLook::Apply(bool dark) {
    if (background) background->color = dark ? kBackgroundDark : kBackgroundBright;
    // The bars of a letterboxed window continue the screen's background.
    scene().backgroundColor = dark ? kBackgroundDark : kBackgroundBright;
    if (gameOverPanel) gameOverPanel->color = dark ? kPanelDark : Color{1, 1, 1, 1};
    for (engine::UIImage* plate : panelPlates) plate->color = dark ? kPanelDark : Color{1, 1, 1, 1};
    for (engine::UIText* t : texts) t->color = dark ? kInkDark : kInkLight;
}

// Compares pictures on each update instead of being told of a switch, and touches the mark only
// when its state differs.
void SoundStateMark::Update() {
    const bool off = button->sprite == offPicture;
    if (mark->ActiveSelf() != off) mark->SetActive(off);
}

GameSceneObjects BuildGameScene(Scene& scene) {
    GameSceneObjects out;

    // Behind everything: the panel picture stretched so that only its plain inside shows.
    SceneObject& backgroundObj = scene.CreateObject("Background");
    backgroundObj.localPosition = {0, -0.126f, 0};
    auto& background = backgroundObj.AddComponent<engine::SpriteRenderer>();
    background.sprite = {"art/panel.svg", {6.8f, 12.6f}};
    background.sortingLayer = "Default";

    out.board = BuildBoard(scene);
    // An alias into the local result, so nothing that outlives this call may keep a reference to
    // it; the pointers inside can be copied freely.
    BoardObjects& b = out.board;
    AudioFX* audio = b.audioFX;

    // Rank badges on the home squares, corners 1..4.
    const Vec2 homes[4] = {{-1.62f, -1.62f}, {-1.62f, 1.62f}, {1.62f, 1.62f}, {1.62f, -1.62f}};
    std::array<SceneObject*, 4> badges{};
    for (int e = 0; e < 4; ++e) {
        SceneObject& badge = scene.CreateObject("WinElement" + std::to_string(e + 1), b.gameplayBoard);
        badge.localPosition = {homes[e].x, homes[e].y, 0};
        auto& win = badge.AddComponent<GenericWinElement>();
        // Inside the white home square (1.19 units across), with a white rim that parts it from the yard.
        auto& bg = badge.AddComponent<engine::SpriteRenderer>();
        bg.sprite = {"art/rank_badge_bg.svg", {1.1f, 1.1f}};
        bg.sortingLayer = "Badges";
        // Orders 1 and 2 stack the rim and then the rank over the background within the same
        // layer.
        LayeredSprite(scene, "RankRim", badge, "art/rank_badge_ring.svg", {1.1f, 1.1f}, "Badges", 1);
        auto& rank = LayeredSprite(scene, "RankImage", badge, "art/rank_1.svg", {0.84f, 0.84f}, "Badges", 2);
        win.winRankBackground = &bg;
        win.winRankImage = &rank;
        badge.SetActive(false);
        badges[e] = &badge;
    }

    SceneObject& uiObj = scene.CreateObject("GameUI");
    GameUI& ui = uiObj.AddComponent<GameUI>();
    out.ui = &ui;
    SceneLook& look = uiObj.AddComponent<SceneLook>();
    out.look = &look;
    look.background = &background;
    // The game logic and GameUI point at each other, so this link has to wait until both exist.
    b.gameLogic->GameUIRef = &ui;
    ui.GameBoardSetupRef = b.boardSetup;
    ui.GameLogicRef = b.gameLogic;
    ui.gameplayBoard = b.gameplayBoard;
    ui.winElements = badges;
    // The seats' colours are the board's own, as on the pieces and the yards.
    ui.brightColors = b.boardSetup->seatColors[static_cast<int>(GameTheme::Bright)];
    ui.darkColor = b.boardSetup->seatColors[static_cast<int>(GameTheme::Dark)];
    // Rank r lands at index r - 1: rank_1.svg is entry 0 and rank_3.svg entry 2, at the size
    // RankImage was built with.
    for (int r = 1; r <= 3; ++r) ui.winRankSprites.push_back({"art/rank_" + std::to_string(r) + ".svg", {0.84f, 0.84f}});

    SceneObject& canvasObj = scene.CreateObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();

    engine::UIButton& menuSound = BuildSelectionScreen(scene, canvasObj, ui, look, audio);
    const GameplayControls controls = BuildGameplayControls(scene, canvasObj, uiObj, b, ui, look, audio);
    TurnIndicator& turn = *controls.turn;

    // The order matters: the mark below watches entry 0, the selection screen's button, and takes
    // entry 1 of the sprites as the sound-off picture.
    audio->buttonImages = {menuSound.gameObject().GetComponent<engine::UIImage>(),
                           controls.sound->gameObject().GetComponent<engine::UIImage>()};
    audio->soundOnOffSprites = {Art("sound_on.svg", {58, 58}), Art("sound_off.svg", {58, 58})};
    auto& soundMark = uiObj.AddComponent<SoundStateMark>();
    soundMark.button = audio->buttonImages[0];
    soundMark.offPicture = audio->soundOnOffSprites[1];
    // The mark is a child object, so hiding it leaves the object that carries SoundStateMark
    // active.
    soundMark.mark = &scene.CreateObject("SoundIsOff", &uiObj);
    soundMark.mark->SetActive(false);

    engine::UIButton& overHome = BuildGameOverScreen(scene, canvasObj, ui, look, audio);

    OnlinePlay& online = BuildOnlineScreens(scene, canvasObj, *controls.screen, b, ui, turn, look);

    // ---- Keyboard ----
    KeyboardPlay& keys = uiObj.AddComponent<KeyboardPlay>();
    out.keyboard = &keys;
    keys.gameLogic = b.gameLogic;
    keys.dice = b.diceComponents;
    keys.homeButtons = {controls.home, &overHome};

    // Comes after the selection screen and the in-game controls, which it builds on, and before
    // the board marks, which dereference the watch it returns.
    out.extras = BuildGameExtras(scene, b, ui, look);
    online.diceCheck = out.extras.diceCheck;
    online.diceRecord = out.extras.diceRecord;
    online.diceCheck = out.extras.diceCheck;
    online.diceRecord = out.extras.diceRecord;
    BuildBoardMarks(scene, b, ui, look, keys, *out.extras.watch);
    // The services come before the privacy part, which takes them as an argument.
    out.services = BuildServices(scene, ui, audio);
    out.privacy = BuildPrivacy(scene, ui, look, audio, out.services);
    BuildHowToPlay(scene, ui, look, audio);
    BuildRulesPanel(scene, ui, *b.gameLogic, look, audio);
    BuildLanguageChoice(scene, ui, look, audio);
    // Must run before the seat names, which are handed the focus it creates.
    out.desktop = BuildDesktopControls(scene, b, ui, look, keys, *controls.home);
    BuildSeatNames(scene, ui, look, audio, out.desktop.focus);
    out.landscape = &BuildLandscapeLayout(scene, backgroundObj, b, turn, look);
    // Starts on the Bright colours. It runs after all the builders because it reaches only the
    // captions and plates registered by then; one added later would keep its own colour until the
    // next Apply.
    look.Apply(false);
    return out;
}

namespace {
// The returned pointers are dropped here.
void BuildGame(Scene& scene) { BuildGameScene(scene); }
const SceneRegistration registration{"Game", BuildGame};
}  // namespace

}  // namespace ludo::app
