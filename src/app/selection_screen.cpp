// The selection screen: the logo, the rows of choices (mode, colour, players, theme), Play, the note
// shown when a game cannot start, and the bottom bar.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "app/game_scene_screens.hpp"
#include "online/clients/ad_display.hpp"
#include "engine/translate.hpp"
#include "ui/audio_fx.hpp"
#include "ui/banner_clearance.hpp"
#include "ui/game_ui.hpp"
#include "ui/toggles.hpp"

namespace ludo::app {

using namespace canvas;
using engine::Tr;

namespace {

using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

// What a row's mark function gets for a tile; the picture is included because the colour row hands
// it to GameUI along with its bright and dark versions.
struct ToggleParts {
    engine::UIToggle* toggle;
    engine::UIImage* icon;
};

// A toggle tile: background, picture, and the selection ring as its checkmark.
ToggleParts Toggle(Scene& s, const std::string& name, SceneObject& groupObj, Vec2 pos, float size,
                   const std::string& icon, float iconScale, AudioFX* audio) {
    SceneObject& o = Rect(s, name, &groupObj, pos, {size, size});
    auto& toggle = o.AddComponent<engine::UIToggle>();
    // The group object must already carry a ToggleGroup, as the result of ToggleRow does, since
    // the pointer is used unchecked. The link is made both ways: the toggle knows its group and
    // the group lists its toggles.
    auto* group = groupObj.GetComponent<engine::ToggleGroup>();
    toggle.group = group;
    group->toggles.push_back(&toggle);
    Image(s, "Tile", &o, {0, 0}, {size, size}, "toggle_bg.svg");
    engine::UIImage& picture = Image(s, "Icon", &o, {0, 0}, {size * iconScale, size * iconScale}, icon);
    // The ring is larger than the tile: for a size of 76 it is about 85 wide, so it shows around
    // the edge by some 4.5 units.
    toggle.checkmark = &Image(s, name + "On", &o, {0, 0}, {size * 1.12f, size * 1.12f}, "toggle_selected.svg").gameObject();
    toggle.onValueChanged.push_back([audio](engine::UIToggle& t) {
        // Only a tile that turns on plays the cue. The tile that turns off in the same change
        // stays silent, so one choice sounds once. By then audio must not be null.
        if (t.IsOn()) audio->ToggleSelectionChange();
    });
    return {&toggle, &picture};
}

// A group of toggles in one centred row under a caption; returns the group object.
SceneObject& ToggleRow(Scene& s, const std::string& name, SceneObject* parent, float y, const std::string& caption,
                       SceneLook& look) {
    SceneObject& g = s.CreateObject(name, parent);
    g.localPosition = {0, y, 0};
    // Toggle() looks this component up on the returned object, so it has to be there before the
    // first tile is added.
    g.AddComponent<engine::ToggleGroup>();
    look.texts.push_back(&Text(s, "Caption", &g, {0, 50}, {300, 24}, caption, 17, kInkLight, true));
    return g;
}

// The offset of tile i of n from the row's centre. Three tiles 90 apart stand at -90, 0 and 90;
// four tiles 92 apart at -138, -46, 46 and 138.
float RowX(int i, int n, float spacing) { return (static_cast<float>(i) - (n - 1) / 2.0f) * spacing; }

// One row of choices: its group and caption, where it stands, and its tiles (name and picture).
struct ChoiceRow {
    const char* group;
    float y;
    const char* caption;
    float spacing;
    float iconScale;
    // The order matters: mark turns a tile's index into the enum value it stands for, and the
    // first tile is the one selected at the start.
    std::vector<std::pair<std::string, std::string>> tiles;
    // Marks the row's tile `i` with what it chooses.
    std::function<void(const ToggleParts&, int)> mark;
    // What the screen does when one of the row's tiles changes; runs before the tile's own cue.
    void (GameUI::*onChange)(engine::UIToggle&);
};

}  // namespace

engine::UIButton& BuildSelectionScreen(Scene& scene, SceneObject& canvas, GameUI& ui, SceneLook& look, AudioFX* audio) {
    SceneObject& menu = scene.CreateObject("MainSelectionScreen", &canvas);
    // BuildSeatNames later hangs its Names button on this panel and finds its own canvas's place
    // through it, so it has to be set before that call.
    ui.mainSelectionScreenPanel = &menu;
    // A banner advertisement covers the bottom of the screen: the menu rises and shrinks above it.
    auto& clearance = menu.AddComponent<BannerClearance>();
    clearance.panel = &menu;
    // A callback rather than a value, so the banner can be asked for anew whenever the clearance
    // needs it.
    clearance.shownBanner = [&scene] { return clients::ShownBanner(scene); };

    engine::UIText& logo = Text(scene, "Logo", &menu, {0, 340}, {400, 120}, GameUI::kBrightLogo, 100, kInkLight, true);
    ui.logoText = &logo;
    Image(scene, "LogoPawnLeft", &menu, {-202, 332}, {48, 48}, "logo_pawn.svg");
    Image(scene, "LogoPawnRight", &menu, {202, 332}, {48, 48}, "logo_pawn.svg");

    const char* colorFiles[] = {"red", "blue", "green", "yellow"};
    const ChoiceRow rows[] = {
        {"ModeGroup", 206, engine::N_("GAME MODE"), 90, 0.8f,
         {{"ModeLocal", "mode_local.svg"}, {"ModeBot", "mode_bot.svg"}, {"ModeOnline", "mode_online.svg"}},
         [](const ToggleParts& p, int i) {
             // The index is cast straight to GameType, so the tiles have to stay in the order of
             // that enum; the same holds for the colour and theme rows.
             p.toggle->gameObject().AddComponent<GenericGameModeToggle>().gameType = static_cast<GameType>(i);
         },
         &GameUI::OnValueChangedGameModeToggle},
        {"ColorGroup", 94, engine::N_("YOUR COLOUR"), 92, 1.0f,
         {{"ColorRed", "color_red_bright.svg"},
          {"ColorBlue", "color_blue_bright.svg"},
          {"ColorGreen", "color_green_bright.svg"},
          {"ColorYellow", "color_yellow_bright.svg"}},
         [&ui, &colorFiles](const ToggleParts& p, int i) {
             const std::string file = colorFiles[i];
             p.toggle->gameObject().AddComponent<GenericPlayerColorToggle>().playerColor = static_cast<PlayerColor>(i);
             // The picture and its two sprites are appended together, one set a tile, so that a
             // colour has the same index in all three lists. Both sprites take the size of the
             // picture already on the tile, so exchanging them does not change its size.
             ui.colorSelectionImages.push_back(p.icon);
             ui.brightColorSprite.push_back(Art("color_" + file + "_bright.svg", p.icon->sprite.size));
             ui.darkColorSprite.push_back(Art("color_" + file + "_dark.svg", p.icon->sprite.size));
         },
         &GameUI::OnValueChangedPlayerColorToggle},
        {"PlayersGroup", -18, engine::N_("PLAYERS"), 96, 0.8f,
         {{"PlayersTwo", "count_2.svg"}, {"PlayersThree", "count_3.svg"}, {"PlayersFour", "count_4.svg"}},
         [](const ToggleParts& p, int i) {
             // Tiles count from 0 and players from 2: PlayersTwo is tile 0 and gives 2,
             // PlayersFour is tile 2 and gives 4.
             p.toggle->gameObject().AddComponent<GenericPlayerCountToggle>().playerCount =
                 static_cast<PlayerCount>(i + 2);
         },
         &GameUI::OnValueChangedPlayerCountToggle},
        {"ThemeGroup", -130, engine::N_("THEME"), 96, 0.8f,
         {{"ThemeBright", "theme_bright.svg"}, {"ThemeDark", "theme_dark.svg"}},
         [&ui, &look](const ToggleParts& p, int i) {
             p.toggle->gameObject().AddComponent<GenericGameThemeToggle>().gameTheme = static_cast<GameTheme>(i);
             // The screens around the board follow the theme as soon as it is chosen.
             p.toggle->onValueChanged.push_back([&ui, &look](engine::UIToggle& t) {
                 // This asks GameUI for the theme instead of using the tile's own, so it relies on
                 // OnValueChangedGameThemeToggle having run first; the insertion at the front of
                 // the list further down sees to that.
                 if (t.IsOn()) look.Apply(ui.SelectedGameTheme() == GameTheme::Dark);
             });
         },
         &GameUI::OnValueChangedGameThemeToggle},
    };
    std::vector<std::vector<engine::UIToggle*>> groups;
    for (const ChoiceRow& row : rows) {
        SceneObject& group = ToggleRow(scene, row.group, &menu, row.y, Tr(row.caption), look);
        const int n = static_cast<int>(row.tiles.size());
        // The reference holds only until the next emplace_back may move the vectors, so it is used
        // within this pass alone.
        std::vector<engine::UIToggle*>& toggles = groups.emplace_back();
        for (int i = 0; i < n; ++i) {
            const ToggleParts p = Toggle(scene, row.tiles[i].first, group, {RowX(i, n, row.spacing), 0}, 76,
                                         row.tiles[i].second, row.iconScale, audio);
            // Called before the row's handler is inserted, so whatever mark appends to
            // onValueChanged ends up behind that handler.
            row.mark(p, i);
            toggles.push_back(p.toggle);
        }
        // Copied out of the row because the callbacks outlive the local rows array. Each tile's
        // list then runs in this order: the GameUI handler, the sound cue, and whatever mark
        // added.
        const auto onChange = row.onChange;
        for (auto* t : toggles)
            t->onValueChanged.insert(t->onValueChanged.begin(),
                                     [&ui, onChange](engine::UIToggle& changed) { (ui.*onChange)(changed); });
    }
    // Every row starts on its first tile: local game, red, two players, bright theme. Without
    // notification neither the handlers nor the cue run, so building the screen makes no sound and
    // GameUI is not told of these choices here.
    for (const auto& toggles : groups)
        for (size_t i = 0; i < toggles.size(); ++i) toggles[i]->SetIsOnWithoutNotify(i == 0);

    engine::UIImage& playBg = Image(scene, "PlayButtonBackground", &menu, {0, -252}, {150, 150}, "play_button_bg.svg");
    // The first bright colour goes with the red tile and the bright theme selected above.
    playBg.color = ui.brightColors[0];
    ui.playButtonBackground = &playBg;
    engine::UIButton& play = Button(scene, "PlayButton", &playBg.gameObject(), {0, 0}, 112, "play_button.svg", audio);
    play.onClick.push_back([&ui] { ui.OnClickPlay(); });
    ui.playButtonRect = play.gameObject().GetComponent<engine::UIRect>();

    // Shown when Play could not start a game: the board data is damaged.
    engine::UIImage& note = Image(scene, "SetupProblemNote", &menu, {0, -186}, {420, 48}, "note.svg");
    note.color = Hex(0xB3261E);
    Text(scene, "SetupProblemText", &note.gameObject(), {0, 1}, {400, 40}, Tr("Board data damaged: cannot start"),
         17, Hex(0xFFFFFF), true);
    ui.setupProblemNote = &note.gameObject();

    const float barY = -360;
    struct BarButton {
        const char* name;
        const char* file;
        const char* caption;
    };
    // N_ only marks a caption for translation; the text is translated by Tr when the caption is
    // made. The callbacks below pick buttons by their place in this table, so reordering it means
    // changing those indices and the returned one too.
    const BarButton bar[] = {{"RateButton", "rate_button.svg", engine::N_("Rate")},
                             {"PrivacyButton", "privacy_button.svg", engine::N_("Privacy")},
                             {"SoundButton", "sound_on.svg", engine::N_("Sound")},
                             {"SpeedButton", "speed_1.svg", engine::N_("Normal")},  // bound with the game speed
                             {"ExitButton", "exit_button.svg", engine::N_("Exit")}};
    std::array<engine::UIButton*, 5> barButtons{};
    for (int i = 0; i < 5; ++i) {
        // Five buttons 92 apart stand at -184, -92, 0, 92 and 184, each with its caption 40 below.
        const float x = RowX(i, 5, 92);
        barButtons[i] = &Button(scene, bar[i].name, &menu, {x, barY}, 58, bar[i].file, audio);
        look.texts.push_back(&Text(scene, std::string(bar[i].name) + "Caption", &menu, {x, barY - 40}, {90, 20},
                                   Tr(bar[i].caption), 14, kInkLight));
    }
    barButtons[0]->onClick.push_back([&ui] { ui.OnRate(); });
    barButtons[1]->onClick.push_back([&ui] { ui.OnPrivacyPolicy(); });
    barButtons[2]->onClick.push_back([audio] { audio->SoundOnOff(); });
    // Index 3, the speed button, gets no callback in this function.
    barButtons[4]->onClick.push_back([&ui] { ui.OnClickExit(); });
    // The sound button goes back to the caller. The array is local, but the button itself was
    // created in the scene, so the reference outlives this call.
    return *barButtons[2];
}

}  // namespace ludo::app
