/*
 * Adds the features around a game to a built scene: dice record, bot levels, save and resume,
 * remembered choices, skip to results and the dice check. Most of their components sit on the
 * GameUI's object and reach each other through plain pointers, so each is created before the one
 * that is handed its address. Game events enter through a GameWatch registered with the game
 * logic, taps through callbacks on buttons and toggles. Screens and toggles are looked up by name,
 * and what depends on a missing one is left out. Both a resumed game and the remembered choices go
 * back into the menu through ChooseInMenu.
 */
#include "app/game_extras.hpp"

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "app/simulation.hpp"
#include "app/verify.hpp"

#include <string>

#include "engine/translate.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "stores/dice_record.hpp"
#include "ui/game_save.hpp"
#include "ui/audio_fx.hpp"
#include "ui/bot_level_choice.hpp"
#include "ui/dice_check.hpp"
#include "ui/dice_record_panel.hpp"
#include "ui/game_ui.hpp"
#include "ui/game_watch.hpp"
#include "ui/remembered_choices.hpp"
#include "ui/seat_texts.hpp"
#include "ui/skip_to_results.hpp"
#include "ui/toggles.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Tr;
using engine::TrC;

// Columns of a dice table, in canvas pixels from the panel's centre.
constexpr float kFaceX0 = -50, kFaceDX = 38, kSumX = 184;

// One table of the panel: caption, header, two rows per seat and the fairness sentence. `top` is
// the caption's height; returns the table's texts.
DiceRecordPanel::Table DiceTable(Scene& s, SceneObject& panel, const std::string& name, float top,
                                 const std::string& caption, std::vector<engine::UIText*>& ink) {
    // Holds pointers to texts and rows that belong to the scene. The builder fills them in, so the
    // panel can later write numbers without looking objects up by name.
    DiceRecordPanel::Table table;
    SceneObject& root = s.CreateObject(name, &panel);
    // The table's texts all go into `ink` as well, the list through which the panel reaches its
    // texts as a whole.
    ink.push_back(&Text(s, "Caption", &root, {0, top}, {420, 24}, caption, 16, true));
    // Faces stand 38 apart: face 1 at x -50, face 2 at -12, and face 6 at 140, which leaves the
    // sum at 184 clear.
    for (int f = 0; f < 6; ++f)
        ink.push_back(&Text(s, "Face" + std::to_string(f + 1), &root, {kFaceX0 + kFaceDX * f, top - 24}, {40, 20},
                            std::to_string(f + 1), 15, true));
    ink.push_back(&Text(s, "Sum", &root, {kSumX, top - 24}, {48, 20}, TrC("dice table", "rolls"), 14, true));
    for (int seat = 0; seat < 4; ++seat) {
        DiceRecordPanel::SeatRows& rows = table.seats[static_cast<size_t>(seat)];
        for (int kind = 0; kind < 2; ++kind) {
            // Seats are 40 apart and a seat's two rows 18 apart. With top at 270, seat 1 has its
            // rows at 224 and 206, and seat 4 at 104 and 86.
            const float y = top - 46 - 40.0f * seat - 18.0f * kind;
            SceneObject& row =
                s.CreateObject("Seat" + std::to_string(seat + 1) + (kind == 0 ? "Drawn" : "Shown"), &root);
            row.localPosition = {0, y, 0};
            auto& cells = kind == 0 ? rows.drawn : rows.shown;
            // The dot and the name belong to the drawn row alone and so hide with it. Their y of
            // -9 is halfway to the shown row 18 below, which centres them on the pair.
            if (kind == 0) {
                rows.drawnRow = &row;
                rows.dot = &Image(s, "Dot", &row, {-186, -9}, {16, 16}, "seat_dot.svg");
                rows.name = &Text(s, "SeatName", &row, {-142, -9}, {62, 20}, engine::Fill(Tr("Seat %d"), {std::to_string(seat + 1)}), 15,
                                  true, engine::UIText::Align::Left);
                ink.push_back(rows.name);
            } else {
                rows.shownRow = &row;
            }
            ink.push_back(&Text(s, "Kind", &row, {-92, 0}, {44, 18}, kind == 0 ? TrC("dice table", "drawn") : TrC("dice table", "shown"), 12, false,
                                engine::UIText::Align::Left));
            // Cells 0 to 5 count the faces and cell 6 is the sum, in both rows, so the same index
            // means the same column throughout.
            for (int c = 0; c < 7; ++c) {
                const float x = c < 6 ? kFaceX0 + kFaceDX * c : kSumX;
                cells[static_cast<size_t>(c)] = &Text(s, c < 6 ? "Face" + std::to_string(c + 1) : "Sum", &row, {x, 0},
                                                      {c < 6 ? 36.0f : 48.0f, 18}, "0", 14, kind == 0);
                ink.push_back(cells[static_cast<size_t>(c)]);
            }
        }
    }
    // Starts empty, as does the test line under it. With top at 270 they stand at 64 and 46, below
    // the last seat's row at 86.
    table.sentence = &Text(s, "Sentence", &root, {0, top - 206}, {410, 22}, "", 15);
    ink.push_back(table.sentence);
    table.pValue = &Text(s, "TestLine", &root, {0, top - 224}, {400, 16}, "", 12);
    ink.push_back(table.pValue);
    return table;
}

// Easy, Normal and Hard as three text toggles beside the game-mode tiles, shown while WithBot is on.
BotLevelChoice& BuildBotLevelChoice(Scene& s, SceneObject& menu, GameUI& ui, SceneLook& look, AudioFX* audio) {
    // The component lives on the GameUI's object while its toggles sit in a group object under the
    // menu, so the group can be hidden without touching the component.
    BotLevelChoice& choice = ui.gameObject().AddComponent<BotLevelChoice>();
    SceneObject& g = s.CreateObject("BotLevelGroup", &menu);
    g.localPosition = {186, 206, 0};  // clear of the third mode tile
    auto& group = g.AddComponent<engine::ToggleGroup>();
    choice.group = &g;
    look.texts.push_back(&Text(s, "Caption", &g, {0, 50}, {120, 20}, Tr("BOT LEVEL"), 13, true));
    // The three rows stand at y 26, 0 and -26; at 24 high they leave a gap of 2.
    for (int i = 0; i < 3; ++i) {
        // Relies on the three bot levels having the values 0 to 2, which also index
        // choice.toggles.
        const BotLevel level = static_cast<BotLevel>(i);
        SceneObject& o = Rect(s, std::string("BotLevel") + BotLevelName(level), &g, {0, 26.0f - 26.0f * i}, {96, 24});
        auto& toggle = o.AddComponent<engine::UIToggle>();
        // The link is made both ways: the toggle knows its group and the group lists the toggle.
        toggle.group = &group;
        group.toggles.push_back(&toggle);
        // The grey tile and the yellow one have the same place and size. The yellow one is the
        // toggle's checkmark, so a chosen level shows yellow over grey.
        Image(s, "Tile", &o, {0, 0}, {96, 24}, "pill.svg").color = Hex(0xDDE3E8);
        engine::UIImage& on = Image(s, o.Name() + "On", &o, {0, 0}, {96, 24}, "pill.svg");
        on.color = Hex(0xFFC94A);
        toggle.checkmark = &on.gameObject();
        engine::UIText& label = Text(s, "Label", &o, {0, 1}, {90, 20}, BotLevelWord(level), 14, true);
        label.color = Hex(0x263238);
        choice.toggles[static_cast<size_t>(i)] = &toggle;
        // Runs for a toggle going off as well as on; the choice hears of both, but the sound is
        // kept to the one coming on, so a change makes a single cue.
        toggle.onValueChanged.push_back([&choice, audio](engine::UIToggle& t) {
            choice.OnValueChangedBotLevelToggle(t);
            if (t.IsOn() && audio) audio->ToggleSelectionChange();
        });
    }
    for (const char* mode : {"ModeLocal", "ModeBot"})
        if (SceneObject* m = s.Find(mode))
            if (auto* t = m->GetComponent<engine::UIToggle>())
                t->onValueChanged.push_back([&choice, &ui](engine::UIToggle& on) {
                    // Only the mode that comes on decides. The one going off would ask for the
                    // same update a second time.
                    if (on.IsOn()) choice.ShowFor(ui.SelectedGameType());
                });
    // The callbacks above run on a change, so the first state has to be set here from the mode
    // selected now.
    g.SetActive(ui.SelectedGameType() == GameType::WithBot);
    return choice;
}

}  // namespace

// Translates the four choices into toggle names and switches those toggles on, in the order mode,
// colour, player count, theme. It works through the toggles and not on the GameUI directly, so
// listeners follow as they do for a tap. A toggle that is not in the scene is skipped.
void ChooseInMenu(Scene& scene, AudioFX* audio, const MenuChoices& c) {
    // The order must match the values of the colour enum, since userColor is used as the index.
    const char* colors[] = {"ColorRed", "ColorBlue", "ColorGreen", "ColorYellow"};
    // Indexed by player count minus 2, so 2 gives PlayersTwo and 4 gives PlayersFour. The count
    // must lie from 2 to 4, as nothing here checks it.
    const char* counts[] = {"PlayersTwo", "PlayersThree", "PlayersFour"};
    const std::string names[] = {c.gameType == GameType::WithBot ? "ModeBot" : "ModeLocal",
                                 colors[static_cast<int>(c.userColor)], counts[static_cast<int>(c.playerCount) - 2],
                                 c.gameTheme == GameTheme::Dark ? "ThemeDark" : "ThemeBright"};
    // Each group's toggle goes on as a tap would turn it on, everything bound to it following
    // (the theme's colours, the bot levels), without the cue of a tap.
    if (audio) audio->holdToggleCue = true;
    for (const std::string& name : names)
        if (SceneObject* o = scene.Find(name))
            if (auto* t = o->GetComponent<engine::UIToggle>()) t->SetIsOn(true);
    // Released only after the last toggle, or the later ones would sound their cue.
    if (audio) audio->holdToggleCue = false;
}

GameExtras BuildGameExtras(Scene& scene, BoardObjects& board, GameUI& ui, SceneLook& look) {
    GameExtras out;
    AudioFX* audio = board.audioFX;
    SceneObject* uiObj = &ui.gameObject();
    // Null when the scene has no such screen. The blocks below test for that, and the canvas for
    // the new panel is then created without a parent from here.
    SceneObject* menu = scene.Find("MainSelectionScreen");
    SceneObject* controls = scene.Find("GameplayScreen");
    SceneObject* canvas = menu ? menu->Parent() : nullptr;

    // Comes first because the watch, the panel and the save are all given its address.
    DiceRecord& record = uiObj->AddComponent<DiceRecord>();
    out.diceRecord = &record;
    GameWatch& watch = uiObj->AddComponent<GameWatch>();
    out.watch = &watch;
    watch.diceRecord = &record;
    board.gameLogic->AddListener(&watch);
    // The player count is read when Play is tapped, not now, so the record begins with the seats
    // chosen at that moment.
    if (SceneObject* play = scene.Find("PlayButton"))
        if (auto* b = play->GetComponent<engine::UIButton>())
            b->onClick.push_back([&record, &ui] { record.BeginGame(static_cast<int>(ui.SelectedPlayerCount())); });

    // ---- The dice record panel, over everything else ----
    SceneObject& panelCanvas = scene.CreateObject("DiceRecordCanvas", canvas ? canvas->Parent() : nullptr);
    // Order 10 keeps the panel below the leave question at 20 and the focus ring at 30, which may
    // both have to show over it.
    panelCanvas.AddComponent<engine::Canvas>().sortingOrder = 10;
    SceneObject& panelObj = scene.CreateObject("DiceRecordPanel", &panelCanvas);
    DiceRecordPanel& panel = panelObj.AddComponent<DiceRecordPanel>();
    out.dicePanel = &panel;
    panel.record = &record;
    panel.ui = &ui;
    panel.board = board.boardSetup;
    panel.logic = board.gameLogic;
    // The pair is ordered bright theme, then dark, and panelColor below keeps the same order;
    // swapping one alone would put dark ink on a dark panel.
    panel.ink = {kInkLight, kInkDark};
    panel.panelColor = {Color{1, 1, 1, 1}, kPanelDark};
    // The panel takes every tap that misses its close button, so the screen below stays as it was;
    // the screen shows dimmed behind it.
    Flat(scene, "Shade", &panelObj, {0, 0}, {480, 854}, Color{0, 0, 0, 0.55f}, true);
    panel.background = &Image(scene, "Panel", &panelObj, {0, -4}, {466, 800}, "panel.svg", true);
    // Below the frame's inner line, which runs at 337.
    panel.inkTexts.push_back(&Text(scene, "Title", &panelObj, {0, 306}, {400, 36}, Tr("DICE RECORD"), 28, true));
    // The second table starts 240 lower than the first. Counting down from its top of 30, its last
    // line stands at -194, just above the online line at -218.
    panel.thisGame = DiceTable(scene, panelObj, "ThisGameTable", 270, Tr("THIS GAME"), panel.inkTexts);
    panel.allGames = DiceTable(scene, panelObj, "AllGamesTable", 30, Tr("ALL GAMES ON THIS MACHINE"), panel.inkTexts);
    panel.onlineLine = &Text(scene, "OnlineGamesLine", &panelObj, {0, -218}, {400, 20}, "", 14);
    panel.inkTexts.push_back(panel.onlineLine);
    panel.inkTexts.push_back(&Text(scene, "RulesLine", &panelObj, {0, -256}, {400, 40}, Tr(kDiceRulesLine), 13));
    engine::UIButton& close = Button(scene, "DiceRecordCloseButton", &panelObj, {0, -316}, 64, "close_button.svg", audio);
    close.onClick.push_back([&panelObj] { panelObj.SetActive(false); });
    // Hidden once everything is in place; from here on the opener buttons show it and the close
    // button hides it.
    panelObj.SetActive(false);

    // Makes a button that opens the panel, or nothing when the parent screen is missing. The click
    // callback captures only the panel's object, because it outlives this function and its other
    // locals.
    auto opener = [&](SceneObject* parent, const std::string& name, Vec2 pos, float size) {
        if (!parent) return;
        engine::UIButton& b = Button(scene, name, parent, pos, size, "dice_record_button.svg", audio);
        b.onClick.push_back([&panelObj] { panelObj.SetActive(true); });
    };
    opener(menu, "DiceRecordButton", {168, -252}, 70);
    // Needs a test of its own, since the one inside opener covers only the button.
    if (menu)
        look.texts.push_back(&Text(scene, "DiceRecordButtonCaption", menu, {168, -300}, {110, 20}, Tr("Dice record"), 14));
    opener(controls, "GameDiceRecordButton", {-112, 372}, 56);
    // Has to run before the save is wired, which copies this pointer; without a menu it stays
    // null.
    if (menu) out.botLevels = &BuildBotLevelChoice(scene, *menu, ui, look, audio);

    // ---- Save and resume ----
    GameSave& save = uiObj->AddComponent<GameSave>();
    out.save = &save;
    // Set here and not with the watch's other field, because the save did not exist then.
    watch.save = &save;
    save.logic = board.gameLogic;
    save.ui = &ui;
    save.botLevels = out.botLevels;
    save.diceRecord = &record;
    const engine::IResources* resources = scene.devices().resources;
    // Gives the board for 2 to 4 seats, and nothing for another count or without resources. The
    // resources pointer is copied into the callback, so the resources must live as long as the
    // save uses it.
    save.boardFor = [resources](int seats) -> std::optional<rules::Board> {
        if (!resources || seats < 2 || seats > 4) return std::nullopt;
        engine::LogSink quiet([](std::string_view) {});  // a missing file is the game's own message
        return LoadPathsBoard(*resources, seats);
    };
    // The fields go in by position: game type, colour, player count, theme. They must follow the
    // order in MenuChoices.
    save.applyChoices = [&scene, audio](const SavedGame& g) {
        ChooseInMenu(scene, audio, {g.gameType, g.userColor, g.playerCount, g.gameTheme});
    };

    // ---- The choices, remembered from one start to the next ----
    RememberedChoices& remembered = uiObj->AddComponent<RememberedChoices>();
    out.remembered = &remembered;
    remembered.ui = &ui;
    remembered.choose = [&scene, audio](const MenuChoices& c) { ChooseInMenu(scene, audio, c); };
    // Eleven toggles: two modes, four colours, three player counts and two themes. The bot levels
    // are not in this list.
    for (const char* name : {"ModeLocal", "ModeBot", "ColorRed", "ColorBlue", "ColorGreen", "ColorYellow", "PlayersTwo",
                             "PlayersThree", "PlayersFour", "ThemeBright", "ThemeDark"})
        if (SceneObject* o = scene.Find(name))
            if (auto* t = o->GetComponent<engine::UIToggle>())
                t->onValueChanged.push_back([&remembered](engine::UIToggle& on) {
                    // A change within a group switches one toggle off and another on; reacting to
                    // the second stores the choice once, after the tap has settled on it.
                    if (on.IsOn()) remembered.Remember();
                });
    // Resume exists only with the menu. The save receives the button's whole object, caption
    // included, so the two show and hide together.
    if (menu) {
        engine::UIButton& resume = Button(scene, "ResumeButton", menu, {-168, -252}, 70, "resume_button.svg", audio);
        resume.onClick.push_back([&save] { save.Resume(); });
        look.texts.push_back(&Text(scene, "Caption", &resume.gameObject(), {0, -48}, {110, 20}, Tr("Resume"), 14));
        save.resumeButton = &resume.gameObject();
        save.note = &Text(scene, "SaveNote", menu, {0, -416}, {470, 18}, "", 12);
        look.texts.push_back(save.note);
    }
    // A further callback on the same Play button, besides the one that starts the dice record.
    if (SceneObject* play = scene.Find("PlayButton"))
        if (auto* b = play->GetComponent<engine::UIButton>()) b->onClick.push_back([&save] { save.OnNewGame(); });

    // ---- Skip to results ----
    SkipToResults& skip = uiObj->AddComponent<SkipToResults>();
    out.skip = &skip;
    skip.logic = board.gameLogic;
    skip.ui = &ui;
    skip.save = &save;
    skip.gameplayScreen = controls;
    // The pill spans x -80 to 80. The dice record button ends at -84 and the speed button begins
    // at 84, so 4 pixels stay free on each side.
    if (controls) {
        // Between the dice record button and the speed gauge, clear of both.
        SceneObject& b = Rect(scene, "SkipToResultsButton", controls, {0, 372}, {160, 44});
        auto& pill = b.AddComponent<engine::UIImage>();
        // The sprite's size repeats the 160 by 44 of the rectangle; change the two together.
        pill.sprite = {"art/pill.svg", {160, 44}};
        pill.color = Hex(0x5C6BC0);
        auto& button = b.AddComponent<engine::UIButton>();
        button.onClick.push_back([audio] { if (audio) audio->ButtonClicked(); });
        button.onClick.push_back([&skip] { skip.Skip(); });
        Text(scene, "Label", &b, {0, 2}, {150, 30}, Tr("Skip to results"), 16, true).color = Color{1, 1, 1, 1};
        skip.button = &b;
        // Starts hidden; the component holds the object through skip.button and can bring it up
        // when wanted.
        b.SetActive(false);
    }

    // ---- Check the dice, below the game-over panel ----
    if (SceneObject* over = scene.Find("GameOverScreen")) {
        // Placed on the game-over screen's object, unlike the components above, and built only if
        // that screen exists.
        DiceCheck& check = over->AddComponent<DiceCheck>();
        out.diceCheck = &check;
        // Without resources the check returns a default CheckResult and never reaches the log
        // reader.
        check.check = [resources](std::string_view log) {
            if (!resources) return fair::CheckResult{};
            return CheckRoomLogText(log, *resources);
        };
        engine::UIButton& b =
            WordButton(scene, "CheckDiceButton", over, {0, -376}, {240, 44}, Tr("Check the dice"), Hex(0x5C6BC0), audio);
        b.onClick.push_back([&check] { check.OnClick(); });
        check.button = &b.gameObject();
        // The verdict takes the button's place; tapping it checks again (a failed fetch, say).
        engine::UIButton& plate = Button(scene, "CheckDiceResult", over, {0, -376}, {400, 50}, "note.svg", audio);
        plate.onClick.push_back([&check] { check.OnClick(); });
        check.resultPlate = &plate.gameObject();
        look.panelPlates.push_back(plate.gameObject().GetComponent<engine::UIImage>());
        // At 388 by 46 the text keeps a margin of 6 at the sides and 2 above and below within the
        // 400 by 50 plate.
        check.result = &Text(scene, "Text", &plate.gameObject(), {0, 0}, {388, 46}, "", 13, kInkLight);
        look.texts.push_back(check.result);
        // Called last, after the button, plate and text have all been handed over.
        check.Hide();
    }
    // botLevels stays null without a menu, and diceCheck without a game-over screen, so callers
    // must test those two.
    return out;
}

}  // namespace ludo::app
