#include "app/game_scene.hpp"

#include <string>

#include "app/board_marks_scene.hpp"
#include "app/canvas_parts.hpp"
#include "app/commands.hpp"
#include "app/services_scene.hpp"
#include "app/desktop_controls.hpp"
#include "app/how_to_play_scene.hpp"
#include "app/landscape_scene.hpp"
#include "app/online_screens.hpp"
#include "app/rules_panel_scene.hpp"
#include "engine/build.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "online/clients/ad_display.hpp"
#include "ui/audio_fx.hpp"
#include "ui/banner_clearance.hpp"
#include "ui/game_ui.hpp"
#include "ui/generic_win_element.hpp"
#include "ui/keyboard_play.hpp"
#include "ui/toggles.hpp"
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

engine::Sprite Art(const std::string& file, Vec2 size) { return {"art/" + file, size}; }

struct ToggleParts {
    engine::UIToggle* toggle;
    engine::UIImage* icon;
};

// A toggle tile: background, picture, and the selection ring as its checkmark.
ToggleParts Toggle(Scene& s, const std::string& name, SceneObject& groupObj, Vec2 pos, float size,
                   const std::string& icon, float iconScale, AudioFX* audio) {
    SceneObject& o = Rect(s, name, &groupObj, pos, {size, size});
    auto& toggle = o.AddComponent<engine::UIToggle>();
    auto* group = groupObj.GetComponent<engine::ToggleGroup>();
    toggle.group = group;
    group->toggles.push_back(&toggle);
    Image(s, "Tile", &o, {0, 0}, {size, size}, "toggle_bg.svg");
    engine::UIImage& picture = Image(s, "Icon", &o, {0, 0}, {size * iconScale, size * iconScale}, icon);
    toggle.checkmark = &Image(s, name + "On", &o, {0, 0}, {size * 1.12f, size * 1.12f}, "toggle_selected.svg").gameObject();
    toggle.onValueChanged.push_back([audio](engine::UIToggle& t) {
        if (t.IsOn()) audio->ToggleSelectionChange();
    });
    return {&toggle, &picture};
}

// A group of toggles in one centred row under a caption; returns the group object.
SceneObject& ToggleRow(Scene& s, const std::string& name, SceneObject* parent, float y, const std::string& caption,
                       SceneLook& look) {
    SceneObject& g = s.CreateObject(name, parent);
    g.localPosition = {0, y, 0};
    g.AddComponent<engine::ToggleGroup>();
    look.texts.push_back(&Text(s, "Caption", &g, {0, 50}, {300, 24}, caption, 17, kInkLight, true));
    return g;
}

float RowX(int i, int n, float spacing) { return (static_cast<float>(i) - (n - 1) / 2.0f) * spacing; }

// A child of `parent` drawing `art` at `size` world units in `layer`, above the parent's own picture.
engine::SpriteRenderer& LayeredSprite(Scene& scene, const std::string& name, SceneObject& parent, const std::string& art,
                                      Vec2 size, const std::string& layer, int order) {
    auto& sprite = scene.CreateObject(name, &parent).AddComponent<engine::SpriteRenderer>();
    sprite.sprite = {art, size};
    sprite.sortingLayer = layer;
    sprite.orderInLayer = order;
    return sprite;
}

}  // namespace

void SceneLook::Apply(bool dark) {
    if (background) background->color = dark ? kBackgroundDark : kBackgroundBright;
    // The bars of a letterboxed window continue the screen's background.
    scene().backgroundColor = dark ? kBackgroundDark : kBackgroundBright;
    if (gameOverPanel) gameOverPanel->color = dark ? kPanelDark : Color{1, 1, 1, 1};
    for (engine::UIImage* plate : panelPlates) plate->color = dark ? kPanelDark : Color{1, 1, 1, 1};
    for (engine::UIText* t : texts) t->color = dark ? kInkDark : kInkLight;
}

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
    b.gameLogic->GameUIRef = &ui;
    ui.GameBoardSetupRef = b.boardSetup;
    ui.GameLogicRef = b.gameLogic;
    ui.gameplayBoard = b.gameplayBoard;
    ui.winElements = badges;
    // The seats' colours are the board's own, as on the pieces and the yards.
    ui.brightColors = b.boardSetup->seatColors[static_cast<int>(GameTheme::Bright)];
    ui.darkColor = b.boardSetup->seatColors[static_cast<int>(GameTheme::Dark)];
    for (int r = 1; r <= 3; ++r) ui.winRankSprites.push_back({"art/rank_" + std::to_string(r) + ".svg", {0.84f, 0.84f}});

    SceneObject& canvasObj = scene.CreateObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();

    // ---- Selection screen ----
    SceneObject& menu = scene.CreateObject("MainSelectionScreen", &canvasObj);
    ui.mainSelectionScreenPanel = &menu;
    // A banner advertisement covers the bottom of the screen: the menu rises and shrinks above it.
    auto& clearance = menu.AddComponent<BannerClearance>();
    clearance.panel = &menu;
    clearance.shownBanner = [&scene] { return clients::ShownBanner(scene); };

    engine::UIText& logo = Text(scene, "Logo", &menu, {0, 340}, {400, 120}, GameUI::kBrightLogo, 100, kInkLight, true);
    ui.logoText = &logo;
    Image(scene, "LogoPawnLeft", &menu, {-202, 332}, {48, 48}, "logo_pawn.svg");
    Image(scene, "LogoPawnRight", &menu, {202, 332}, {48, 48}, "logo_pawn.svg");

    auto bindAll = [](std::vector<engine::UIToggle*> toggles, auto handler) {
        for (auto* t : toggles) t->onValueChanged.insert(t->onValueChanged.begin(), handler);
    };

    SceneObject& modeRow = ToggleRow(scene, "ModeGroup", &menu, 206, "GAME MODE", look);
    std::vector<engine::UIToggle*> modes;
    const char* modeNames[] = {"ModeLocal", "ModeBot", "ModeOnline"};
    const char* modeIcons[] = {"mode_local.svg", "mode_bot.svg", "mode_online.svg"};
    for (int i = 0; i < 3; ++i) {
        ToggleParts p = Toggle(scene, modeNames[i], modeRow, {RowX(i, 3, 90), 0}, 76, modeIcons[i], 0.8f, audio);
        p.toggle->gameObject().AddComponent<GenericGameModeToggle>().gameType = static_cast<GameType>(i);
        modes.push_back(p.toggle);
    }
    bindAll(modes, [&ui](engine::UIToggle& t) { ui.OnValueChangedGameModeToggle(t); });

    SceneObject& colorRow = ToggleRow(scene, "ColorGroup", &menu, 94, "YOUR COLOUR", look);
    std::vector<engine::UIToggle*> colors;
    const char* colorNames[] = {"Red", "Blue", "Green", "Yellow"};
    const char* colorFiles[] = {"red", "blue", "green", "yellow"};
    for (int i = 0; i < 4; ++i) {
        const std::string file = colorFiles[i];
        ToggleParts p = Toggle(scene, std::string("Color") + colorNames[i], colorRow, {RowX(i, 4, 92), 0}, 76,
                               "color_" + file + "_bright.svg", 1.0f, audio);
        p.toggle->gameObject().AddComponent<GenericPlayerColorToggle>().playerColor = static_cast<PlayerColor>(i);
        ui.colorSelectionImages.push_back(p.icon);
        ui.brightColorSprite.push_back(Art("color_" + file + "_bright.svg", p.icon->sprite.size));
        ui.darkColorSprite.push_back(Art("color_" + file + "_dark.svg", p.icon->sprite.size));
        colors.push_back(p.toggle);
    }
    bindAll(colors, [&ui](engine::UIToggle& t) { ui.OnValueChangedPlayerColorToggle(t); });

    SceneObject& countRow = ToggleRow(scene, "PlayersGroup", &menu, -18, "PLAYERS", look);
    std::vector<engine::UIToggle*> counts;
    const char* countNames[] = {"PlayersTwo", "PlayersThree", "PlayersFour"};
    for (int i = 0; i < 3; ++i) {
        ToggleParts p = Toggle(scene, countNames[i], countRow, {RowX(i, 3, 96), 0}, 76,
                               "count_" + std::to_string(i + 2) + ".svg", 0.8f, audio);
        p.toggle->gameObject().AddComponent<GenericPlayerCountToggle>().playerCount = static_cast<PlayerCount>(i + 2);
        counts.push_back(p.toggle);
    }
    bindAll(counts, [&ui](engine::UIToggle& t) { ui.OnValueChangedPlayerCountToggle(t); });

    SceneObject& themeRow = ToggleRow(scene, "ThemeGroup", &menu, -130, "THEME", look);
    std::vector<engine::UIToggle*> themes;
    const char* themeNames[] = {"ThemeBright", "ThemeDark"};
    const char* themeIcons[] = {"theme_bright.svg", "theme_dark.svg"};
    for (int i = 0; i < 2; ++i) {
        ToggleParts p = Toggle(scene, themeNames[i], themeRow, {RowX(i, 2, 96), 0}, 76, themeIcons[i], 0.8f, audio);
        p.toggle->gameObject().AddComponent<GenericGameThemeToggle>().gameTheme = static_cast<GameTheme>(i);
        // The screens around the board follow the theme as soon as it is chosen.
        p.toggle->onValueChanged.push_back([&ui, &look](engine::UIToggle& t) {
            if (t.IsOn()) look.Apply(ui.SelectedGameTheme() == GameTheme::Dark);
        });
        themes.push_back(p.toggle);
    }
    bindAll(themes, [&ui](engine::UIToggle& t) { ui.OnValueChangedGameThemeToggle(t); });

    for (auto* group : {&modes, &colors, &counts, &themes})
        for (size_t i = 0; i < group->size(); ++i) (*group)[i]->SetIsOnWithoutNotify(i == 0);

    engine::UIImage& playBg = Image(scene, "PlayButtonBackground", &menu, {0, -252}, {150, 150}, "play_button_bg.svg");
    playBg.color = ui.brightColors[0];
    ui.playButtonBackground = &playBg;
    engine::UIButton& play = Button(scene, "PlayButton", &playBg.gameObject(), {0, 0}, 112, "play_button.svg", audio);
    play.onClick.push_back([&ui] { ui.OnClickPlay(); });
    ui.playButtonRect = play.gameObject().GetComponent<engine::UIRect>();

    // Shown when Play could not start a game: the board data is damaged.
    engine::UIImage& note = Image(scene, "SetupProblemNote", &menu, {0, -186}, {420, 48}, "note.svg");
    note.color = Hex(0xB3261E);
    Text(scene, "SetupProblemText", &note.gameObject(), {0, 1}, {400, 40}, "Board data damaged: cannot start",
         17, Hex(0xFFFFFF), true);
    ui.setupProblemNote = &note.gameObject();

    const float barY = -360;
    struct BarButton {
        const char* name;
        const char* file;
        const char* caption;
    };
    const BarButton bar[] = {{"RateButton", "rate_button.svg", "Rate"},
                             {"PrivacyButton", "privacy_button.svg", "Privacy"},
                             {"SoundButton", "sound_on.svg", "Sound"},
                             {"SpeedButton", "speed_1.svg", "Normal"},  // bound with the game speed
                             {"ExitButton", "exit_button.svg", "Exit"}};
    std::array<engine::UIButton*, 5> barButtons{};
    for (int i = 0; i < 5; ++i) {
        const float x = RowX(i, 5, 92);
        barButtons[i] = &Button(scene, bar[i].name, &menu, {x, barY}, 58, bar[i].file, audio);
        look.texts.push_back(&Text(scene, std::string(bar[i].name) + "Caption", &menu, {x, barY - 40}, {90, 20},
                                   bar[i].caption, 14, kInkLight));
    }
    barButtons[0]->onClick.push_back([&ui] { ui.OnRate(); });
    barButtons[1]->onClick.push_back([&ui] { ui.OnPrivacyPolicy(); });
    barButtons[2]->onClick.push_back([audio] { audio->SoundOnOff(); });
    barButtons[4]->onClick.push_back([&ui] { ui.OnClickExit(); });

    // ---- In-game controls: above the top dice, clear of the board ----
    SceneObject& controls = scene.CreateObject("GameplayScreen", &canvasObj);
    ui.gameplayScreen = &controls;
    engine::UIButton& home = Button(scene, "HomeButton", &controls, {-186, 372}, 62, "home_button.svg", audio);
    home.onClick.push_back([&ui] { ui.OnClickHome(); });
    engine::UIButton& gameSound = Button(scene, "GameSoundButton", &controls, {186, 372}, 62, "sound_on.svg", audio);
    gameSound.onClick.push_back([audio] { audio->SoundOnOff(); });
    // Debug builds only: tiny unmarked buttons in the top-left corner force the next roll. Scripts
    // use their `roll` step in every build; a shipped game has no way to force the dice.
    if (engine::kDebugBuild) {
        for (int face = 1; face <= 6; ++face) {
            SceneObject& t = Rect(scene, "TestRoll" + std::to_string(face), &controls,
                                  {-237.0f, 425.0f - 4.0f * static_cast<float>(face - 1)}, {3, 3});
            t.AddComponent<engine::UIButton>().onClick.push_back([&ui, face] { ui.RollDiceWith(face); });
        }
    }

    // ---- Whose turn: the yard's glow on the board, labels and notes beside the dice ----
    TurnIndicator& turn = uiObj.AddComponent<TurnIndicator>();
    ui.turnIndicator = &turn;
    turn.gameLogic = b.gameLogic;
    turn.boardSetup = b.boardSetup;
    turn.gameUI = &ui;
    turn.gameplayBoard = b.gameplayBoard;
    SceneObject& marker = scene.CreateObject("TurnMarker", b.gameplayBoard);
    auto& glow = LayeredSprite(scene, "TurnGlow", marker, "art/turn_glow.svg", {2.5f, 2.5f}, "Board", 1);
    LayeredSprite(scene, "TurnFrame", marker, "art/turn_frame.svg", {2.5f, 2.5f}, "Board", 2);
    marker.SetActive(false);
    turn.yardMarker = &marker;
    turn.yardGlow = &glow;
    for (int c = 0; c < 4; ++c) {
        turn.dice[c] = b.dice[c];
        engine::UIText& label = Text(scene, "SeatLabel" + std::to_string(c + 1), &controls, {0, 0}, {54, 26}, "", 17,
                                     kInkLight, true);
        label.gameObject().SetActive(false);
        look.texts.push_back(&label);
        turn.seatLabels[c] = &label;
        engine::UIImage& note = Image(scene, "NoMove" + std::to_string(c + 1), &controls, {0, 0}, {92, 30}, "note.svg");
        Text(scene, "NoMoveText", &note.gameObject(), {0, 1}, {88, 26}, "No move", 15, Hex(0x263238), true);
        note.gameObject().SetActive(false);
        turn.noMoveNotes[c] = &note.gameObject();
    }

    audio->buttonImages = {barButtons[2]->gameObject().GetComponent<engine::UIImage>(),
                           gameSound.gameObject().GetComponent<engine::UIImage>()};
    audio->soundOnOffSprites = {Art("sound_on.svg", {58, 58}), Art("sound_off.svg", {58, 58})};
    auto& soundMark = uiObj.AddComponent<SoundStateMark>();
    soundMark.button = audio->buttonImages[0];
    soundMark.offPicture = audio->soundOnOffSprites[1];
    soundMark.mark = &scene.CreateObject("SoundIsOff", &uiObj);
    soundMark.mark->SetActive(false);

    // ---- Game-over screen ----
    SceneObject& over = scene.CreateObject("GameOverScreen", &canvasObj);
    ui.gameOverScreenPanel = &over;
    engine::UIImage& panel = Image(scene, "Panel", &over, {0, -40}, {430, 600}, "panel.svg");
    panel.raycastTarget = true;  // the screen takes every tap that misses its buttons
    look.gameOverPanel = &panel;
    ui.gameOverTitielImageRect =
        Image(scene, "GameOverTitle", &over, {0, 262}, {300, 300}, "gameover_title.svg").gameObject().GetComponent<engine::UIRect>();
    // The title reads on a dark plate, whatever the theme behind it.
    Image(scene, "GameOverTitlePlate", &over, {0, 262}, {340, 72}, "title_ribbon.svg");
    Text(scene, "GameOverText", &over, {0, 264}, {320, 60}, "GAME OVER", 44, Hex(0xFFFFFF), true);
    // The headline sits on a plate of the panel's own colour, so the rays never run behind it.
    look.panelPlates.push_back(&Image(scene, "GameOverHeadlinePlate", &over, {0, 188}, {330, 56}, "note.svg"));
    ui.gameOverHeadline = &Text(scene, "GameOverHeadline", &over, {0, 198}, {320, 32}, "", 26, kInkLight, true);
    look.texts.push_back(ui.gameOverHeadline);
    ui.gameOverKindWord = &Text(scene, "GameOverKindWord", &over, {0, 172}, {320, 20}, "", 15, kInkLight);
    look.texts.push_back(ui.gameOverKindWord);

    // Rows of rank and colour on a white plate, so they read on every seat's tint; the user's row
    // says so. The seat left on the board has the last row, stacked right below the winners'; the
    // seats' digits come after.
    struct ResultRow {
        SceneObject* row;
        engine::UIText* text;
        SceneObject* you;
        engine::UIText* seat;
    };
    constexpr float kRowHeight = 64, kRowGap = 4;
    SceneObject& rows = Rect(scene, "ResultRows", &over, {0, 0}, {360, 330});
    auto& stack = rows.AddComponent<engine::VerticalLayout>();
    stack.top = 156;
    stack.spacing = kRowGap;
    auto resultRow = [&](const std::string& name) {
        engine::UIImage& row = Image(scene, name, &rows, {0, 0}, {360, kRowHeight}, "winner_row.svg");
        SceneObject& medal = Rect(scene, "Medal", &row.gameObject(), {-148, 2}, {50, 50});
        Image(scene, "MedalImage", &medal, {0, 0}, {50, 50}, "winner_medal.svg");
        Image(scene, "MedalRank", &medal, {0, 3}, {46, 46}, "rank_1.svg");
        engine::UIImage& plate = Image(scene, "Plate", &row.gameObject(), {30, 4}, {284, 44}, "note.svg");
        engine::UIText& text = Text(scene, "RankText", &plate.gameObject(), {-18, 0}, {156, 40}, "", 24, Hex(0x263238), true);
        // The seat's number, as the digits under the rows give it.
        engine::UIImage& chip = Image(scene, "SeatChip", &plate.gameObject(), {-119, 0}, {42, 22}, "note.svg");
        chip.color = Hex(0xDDE3E7);
        engine::UIText& seat = Text(scene, "SeatNumber", &chip.gameObject(), {0, 1}, {40, 18}, "", 11, Hex(0x37474F), true);
        engine::UIImage& you = Image(scene, "YouTag", &plate.gameObject(), {100, 0}, {70, 30}, "note.svg");
        you.color = Hex(0x263238);
        Text(scene, "YouText", &you.gameObject(), {0, 1}, {66, 26}, "YOU", 16, Hex(0xFFFFFF), true);
        you.gameObject().SetActive(false);
        return ResultRow{&row.gameObject(), &text, &you.gameObject(), &seat};
    };
    for (int k = 0; k < 3; ++k) {
        const ResultRow r = resultRow("WinnerRow" + std::to_string(k + 1));
        ui.winnerRowTexts.push_back(r.text);
        ui.winnerRowYouTags.push_back(r.you);
        ui.winnerRowSeatNumbers.push_back(r.seat);
        ui.winnerListArray.push_back(r.row);
    }
    const ResultRow last = resultRow("LastPlaceRow");
    last.row->SetActive(false);
    ui.lastPlaceRow = last.row;
    ui.lastPlaceRowText = last.text;
    ui.lastPlaceYouTag = last.you;
    ui.lastPlaceSeatNumber = last.seat;
    Rect(scene, "ResultRowsGap", &rows, {0, 0}, {360, 8});
    look.texts.push_back(&Text(scene, "WinnerListCaption", &rows, {0, 0}, {360, 20}, "WINNERS' SEATS, IN ORDER", 12, kInkLight, true));
    ui.winnerListText = &Text(scene, "WinnerListText", &rows, {0, 0}, {360, 26}, "", 20, kInkLight, true);
    look.texts.push_back(ui.winnerListText);
    engine::UIButton& overHome = Button(scene, "GameOverHomeButton", &over, {-80, -220}, 84, "home_button.svg", audio);
    overHome.onClick.push_back([&ui] { ui.OnClickHome(); });
    engine::UIButton& again = Button(scene, "PlayAgainButton", &over, {80, -220}, 84, "play_again_button.svg", audio);
    again.onClick.push_back([&ui] { ui.OnClickPlayAgain(); });
    look.texts.push_back(&Text(scene, "GameOverHomeCaption", &over, {-80, -276}, {120, 22}, "Home", 16, kInkLight, true));
    look.texts.push_back(&Text(scene, "PlayAgainCaption", &over, {80, -276}, {140, 22}, "Play again", 16, kInkLight, true));
    for (int r = 1; r <= 3; ++r) ui.medalSprites.push_back(Art("rank_" + std::to_string(r) + ".svg", {46, 46}));
    ui.plainMedal = Art("seat_dot.svg", {50, 50});
    // Paper in the seats' colours over the screen, for a user who wins; taps go through it.
    SceneObject& confetti = scene.CreateObject("Confetti", &over);
    for (int i = 0; i < 36; ++i)
        Flat(scene, "Paper" + std::to_string(i), &confetti, {0, 500}, {i % 3 == 0 ? 10.0f : 7.0f, i % 3 == 0 ? 6.0f : 12.0f},
             Color{1, 1, 1, 1});
    confetti.SetActive(false);
    ui.confetti = &confetti;

    BuildOnlineScreens(scene, canvasObj, controls, b, ui, turn, look);

    // ---- Keyboard ----
    KeyboardPlay& keys = uiObj.AddComponent<KeyboardPlay>();
    out.keyboard = &keys;
    keys.gameLogic = b.gameLogic;
    keys.dice = b.diceComponents;
    keys.homeButtons = {&home, &overHome};

    out.extras = BuildGameExtras(scene, b, ui, look);
    BuildBoardMarks(scene, b, ui, look, keys, *out.extras.watch);
    out.services = BuildServices(scene, ui, audio);
    out.privacy = BuildPrivacy(scene, ui, look, audio, out.services);
    BuildHowToPlay(scene, ui, look, audio);
    BuildRulesPanel(scene, ui, *b.gameLogic, look, audio);
    out.desktop = BuildDesktopControls(scene, b, ui, look, keys, home);
    out.landscape = &BuildLandscapeLayout(scene, backgroundObj, b, turn, look);
    look.Apply(false);
    return out;
}

namespace {
void BuildGame(Scene& scene) { BuildGameScene(scene); }
const SceneRegistration registration{"Game", BuildGame};
}  // namespace

}  // namespace ludo::app
