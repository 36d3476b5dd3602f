/*
 * Builds the online screens and the online parts of the game as scene objects, and wires them to
 * one OnlinePlay component that holds the behaviour. Button handlers forward to that component,
 * and pointers to the objects it must change later (texts, choice pictures, groups, timer dots)
 * are stored in its fields. The helpers in the unnamed namespace lay out the shared pieces: a
 * panel with Back, captions, rows of choices and seat lines. Screens, the emote bar, pop-ups, dots
 * and the reconnecting note are created inactive, so building them shows nothing until something
 * activates them. Texts drawn in the light ink, and the panel pictures, are also registered with
 * SceneLook.
 */
#include "app/online_screens.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "app/hosted_server.hpp"
#include "engine/translate.hpp"
#include "online/clients/services_settings.hpp"
#include "ui/game_ui.hpp"
#include "ui/online_play.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Tr;
using engine::TrC;

const Color kHostColor = Hex(0x2E7D32);
const Color kJoinColor = Hex(0x1565C0);
const Color kChoiceOn = Hex(0xEF6C00);   // the choice made
const Color kChoiceOff = Hex(0x90A4AE);
const Color kField = Hex(0xE3E8EC);     // where the code and the address are typed
const Color kRulesColor = Hex(0xFFC94A);  // as the selection screen's Rules button

// A screen on the panel picture, with its title on the dark ribbon, and Back at the bottom.
SceneObject& Screen(Scene& s, const std::string& name, SceneObject& canvas, const std::string& title, SceneLook& look,
                    AudioFX* audio, OnlinePlay& online) {
    // The screen's name also prefixes its Back button, so the three screens get distinct names
    // such as HostScreenBackButton. The caller adds its own widgets to the returned object after
    // it has been made inactive.
    SceneObject& screen = s.CreateObject(name, &canvas);
    engine::UIImage& panel = Image(s, "Panel", &screen, {0, -10}, {440, 720}, "panel.svg");
    // The panel has no handler of its own but is still a target for taps, so that a tap between
    // its buttons lands on it.
    panel.raycastTarget = true;
    look.panelPlates.push_back(&panel);
    Image(s, "TitlePlate", &screen, {0, 300}, {340, 72}, "title_ribbon.svg");
    Text(s, "Title", &screen, {0, 302}, {320, 60}, title, 34, Hex(0xFFFFFF), true);
    engine::UIButton& back = Button(s, name + "BackButton", &screen, {0, -300}, 62, "home_button.svg", audio);
    // The handler keeps a reference to the component, not a copy, so the component must live as
    // long as the button. The same holds for the other handlers below that capture online.
    back.onClick.push_back([&online] { online.Back(); });
    screen.SetActive(false);
    return screen;
}

engine::UIText& Caption(Scene& s, const std::string& name, SceneObject& parent, float y, const std::string& text,
                        SceneLook& look) {
    engine::UIText& t = Text(s, name, &parent, {0, y}, {400, 24}, text, 17, kInkLight, true);
    // Texts lying straight on the panel are registered here and below. Those on a plate of their
    // own, such as the title or the room code, keep a fixed colour and are not.
    look.texts.push_back(&t);
    return t;
}

// Centre of item i in a row of n centred on x = 0. With n = 4 and spacing 94 the centres are -141,
// -47, 47 and 141. Dividing by 2.0f matters: whole-number division would shift rows with an even
// count by half a spacing.
float RowX(int i, int n, float spacing) { return (static_cast<float>(i) - (n - 1) / 2.0f) * spacing; }

// One row of word choices; each calls `choose(i)`.
template <class Choose>
std::vector<engine::UIImage*> Choices(Scene& s, const std::string& name, SceneObject& parent, float y,
                                      std::vector<std::string> words, float width, AudioFX* audio, Choose choose) {
    // The pictures are returned in the order of the words, so an index given to choose(i) also
    // finds the picture to recolour. Each starts in the "off" colour; no choice is marked here.
    std::vector<engine::UIImage*> pictures;
    const int n = static_cast<int>(words.size());
    for (int i = 0; i < n; ++i) {
        engine::UIButton& b = WordButton(s, name + std::to_string(i + 1), &parent, {RowX(i, n, width + 10), y},
                                         {width, 48}, words[static_cast<size_t>(i)], kChoiceOff, audio);
        // choose and i are copied into the handler, because both are gone by the time the button
        // is tapped.
        b.onClick.push_back([choose, i] { choose(i); });
        pictures.push_back(b.gameObject().GetComponent<engine::UIImage>());
    }
    return pictures;
}

std::array<engine::UIText*, 4> SeatTexts(Scene& s, const std::string& name, SceneObject& parent, float top,
                                         SceneLook& look) {
    // Four lines, 34 units apart going down from top, empty until the component fills them. With
    // top = 50 they sit at 50, 16, -18 and -52.
    std::array<engine::UIText*, 4> texts{};
    for (int i = 0; i < 4; ++i) {
        texts[static_cast<size_t>(i)] = &Text(s, name + std::to_string(i + 1), &parent, {0, top - 34.0f * i}, {400, 30},
                                              "", 18, kInkLight, false);
        look.texts.push_back(texts[static_cast<size_t>(i)]);
    }
    return texts;
}

}  // namespace

// The board's pointers are copied as they are now, so the board must be built first and later
// changes to them are not followed. Call it once per GameUI: each call adds another OnlinePlay to
// the same object and replaces onOnlinePlay.
OnlinePlay& BuildOnlineScreens(Scene& scene, SceneObject& canvas, SceneObject& gameplayScreen, BoardObjects& board,
                               GameUI& ui, TurnIndicator& turn, SceneLook& look) {
    AudioFX* audio = board.audioFX;
    OnlinePlay& online = ui.gameObject().AddComponent<OnlinePlay>();
    online.ui = &ui;
    online.logic = board.gameLogic;
    online.boardSetup = board.boardSetup;
    online.turnIndicator = &turn;
    online.gameplayBoard = board.gameplayBoard;
    // The component gets the same two colours the choice buttons are made from, so marking a
    // choice and clearing it match the look built here.
    online.choiceOn = kChoiceOn;
    online.choiceOff = kChoiceOff;
    // Without launch settings serverUrl keeps the component's own default. The play command stores
    // those settings while opening the devices, before it builds the scene.
    if (const auto& settings = LaunchServicesSettings()) online.serverUrl = settings->playServer;
    // url, address and why are references passed straight through, so whatever StartHostedServer
    // writes to them reaches the component's caller along with the result.
    online.startHostedServer = [](std::string& url, std::string& address, std::string& why) {
        return StartHostedServer(url, address, why);
    };
    online.stopHostedServer = [] { StopHostedServer(); };
    ui.onOnlinePlay = [&online] { online.OpenOnline(); };

    // ---- Online: Host or Join ----
    SceneObject& choose = Screen(scene, "OnlineScreen", canvas, Tr("PLAY ONLINE"), look, audio, online);
    online.onlineScreen = &choose;
    Caption(scene, "OnlineCaption", choose, 180, Tr("PLAY WITH FRIENDS ON OTHER SCREENS"), look);
    WordButton(scene, "HostButton", &choose, {0, 80}, {260, 84}, Tr("Host"), kHostColor, audio)
        .onClick.push_back([&online] { online.OpenHost(); });
    look.texts.push_back(&Text(scene, "HostCaption", &choose, {0, 18}, {400, 24}, Tr("Open a room and share its code"), 16,
                               kInkLight, false));
    WordButton(scene, "JoinButton", &choose, {0, -80}, {260, 84}, Tr("Join"), kJoinColor, audio)
        .onClick.push_back([&online] { online.OpenJoin(); });
    look.texts.push_back(&Text(scene, "JoinCaption", &choose, {0, -142}, {400, 24}, Tr("Type a friend's room code"), 16,
                               kInkLight, false));

    // ---- Host ----
    SceneObject& host = Screen(scene, "HostScreen", canvas, Tr("HOST A GAME"), look, audio, online);
    online.hostScreen = &host;
    // The host screen has two groups over the same area: the settings, and the room, which is
    // hidden below. Only one should be active at a time, since their widgets overlap.
    SceneObject& settings = scene.CreateObject("HostSettings", &host);
    online.hostSettings = &settings;
    Caption(scene, "SeatsCaption", settings, 232, Tr("SEATS"), look);
    // The handler turns an index into a seat count: the first button, index 0, gives 2 seats and
    // the last, index 2, gives 4. Changing the words means changing this offset too.
    online.seatChoices = Choices(scene, "Seats", settings, 194, {"2", "3", "4"}, 80, audio,
                                 [&online](int i) { online.ChooseSeats(i + 2); });
    Caption(scene, "BotsCaption", settings, 138, Tr("BOTS FOR EMPTY SEATS"), look);
    // The bare index is passed on, 0 for Easy to 2 for Hard, so the order of the words is part of
    // the contract with ChooseBot. The timer row works the same way, from 0 for Off to 3 for 60
    // seconds.
    online.botChoices = Choices(scene, "Bots", settings, 100, {TrC("bot level", "Easy"), TrC("bot level", "Normal"), TrC("bot level", "Hard")}, 110, audio,
                                [&online](int i) { online.ChooseBot(i); });
    Caption(scene, "TimerCaption", settings, 44, Tr("TURN TIMER"), look);
    online.timerChoices = Choices(scene, "Timer", settings, 6, {TrC("turn timer", "Off"), Tr("15 s"), Tr("30 s"), Tr("60 s")}, 84, audio,
                                  [&online](int i) { online.ChooseTimer(i); });
    // The room's house rules: the choice of the selection screen's Rules button, changed in its panel.
    Caption(scene, "HostRulesCaption", settings, -50, Tr("HOUSE RULES (TAP TO CHANGE)"), look);
    engine::UIButton& rules = Button(scene, "HostRulesButton", &settings, {0, -86}, {240, 42}, "pill.svg", audio);
    // The picture is taken from the button's own object and used at once, so Button has to keep
    // creating a UIImage there.
    rules.gameObject().GetComponent<engine::UIImage>()->color = kRulesColor;
    // Left empty here and reached through hostRules, because its words depend on the rules chosen.
    online.hostRules = &Text(scene, "Label", &rules.gameObject(), {0, 1}, {228, 36}, "", 18, Hex(0x263238), true);
    rules.onClick.push_back([&online] { online.OpenRules(); });
    WordButton(scene, "OpenRoomButton", &settings, {0, -156}, {220, 64}, Tr("Open room"), kHostColor, audio)
        .onClick.push_back([&online] { online.OpenRoom(); });

    SceneObject& room = scene.CreateObject("HostRoom", &host);
    online.hostRoom = &room;
    Caption(scene, "RoomCodeCaption", room, 236, Tr("ROOM CODE"), look);
    Image(scene, "RoomCodePlate", &room, {0, 178}, {300, 84}, "note.svg").color = kField;
    online.roomCode = &Text(scene, "RoomCode", &room, {0, 180}, {290, 76}, "", 60, Hex(0x263238), true);
    WordButton(scene, "CopyCodeButton", &room, {0, 108}, {150, 46}, Tr("Copy"), kJoinColor, audio)
        .onClick.push_back([&online] { online.CopyCode(); });
    // The four lines end at -52, just above the Start button, whose top edge is at -80. A fifth
    // line, at -86, would run into it.
    online.hostSeatTexts = SeatTexts(scene, "HostSeat", room, 50, look);
    engine::UIButton& start = WordButton(scene, "StartButton", &room, {0, -112}, {200, 64}, Tr("Start"), kHostColor, audio);
    start.onClick.push_back([&online] { online.StartGame(); });
    online.startButton = &start;
    room.SetActive(false);
    // A child of the host screen rather than of either group, so it stays visible when settings
    // and room are swapped.
    online.hostNote = &Text(scene, "HostNote", &host, {0, -222}, {420, 56}, "", 15, kInkLight, false);
    look.texts.push_back(online.hostNote);

    // ---- Join ----
    SceneObject& join = Screen(scene, "JoinScreen", canvas, Tr("JOIN A GAME"), look, audio, online);
    online.joinScreen = &join;
    Caption(scene, "JoinCodeCaption", join, 236, Tr("ROOM CODE"), look);
    // The plate itself becomes the button, so tapping anywhere on the field selects it.
    // FocusAddress takes false for the code and true for the address.
    engine::UIImage& codePlate = Image(scene, "JoinCodeField", &join, {0, 180}, {300, 84}, "note.svg", true);
    codePlate.color = kField;
    codePlate.gameObject().AddComponent<engine::UIButton>().onClick.push_back([&online] { online.FocusAddress(false); });
    online.joinCode = &Text(scene, "JoinCode", &join, {0, 182}, {290, 76}, "_", 50, Hex(0x263238), true);
    // Caption, plate and text share one parent, so the whole address row can be shown or hidden
    // with a single SetActive.
    SceneObject& addressRow = scene.CreateObject("JoinAddressRow", &join);
    online.joinAddressRow = &addressRow;
    Caption(scene, "JoinAddressCaption", addressRow, 118, Tr("HOST'S ADDRESS (TAB)"), look);
    engine::UIImage& addressPlate = Image(scene, "JoinAddressField", &addressRow, {0, 80}, {340, 48}, "note.svg", true);
    addressPlate.color = kField;
    addressPlate.gameObject().AddComponent<engine::UIButton>().onClick.push_back([&online] { online.FocusAddress(true); });
    online.joinAddress = &Text(scene, "JoinAddress", &addressRow, {0, 81}, {330, 40}, "", 24, Hex(0x263238), true);
    WordButton(scene, "JoinRoomButton", &join, {0, 10}, {200, 64}, Tr("Join"), kJoinColor, audio)
        .onClick.push_back([&online] { online.JoinRoom(); });
    online.joinNote = &Text(scene, "JoinNote", &join, {0, -50}, {420, 30}, "", 17, kInkLight, true);
    look.texts.push_back(online.joinNote);
    online.joinSeatTexts = SeatTexts(scene, "JoinSeat", join, -96, look);

    // ---- In the game ----
    SceneObject& bar = scene.CreateObject("EmoteBar", &gameplayScreen);
    online.emoteBar = &bar;
    // kEmotes and kEmoteWords must both hold at least six entries in the same order, as i picks
    // the object's name, the word shown and the emote sent. Buttons 70 wide at a spacing of 76
    // leave gaps of 6, with centres from -190 to 190.
    for (int i = 0; i < 6; ++i)
        WordButton(scene, std::string("Emote") + OnlinePlay::kEmotes[i], &bar, {RowX(i, 6, 76), -392}, {70, 38},
                   Tr(OnlinePlay::kEmoteWords[i]), Hex(0x546E7A), audio)
            .onClick.push_back([&online, i] { online.SendEmote(i); });
    bar.SetActive(false);
    // One pop-up and twelve timer dots for each of four seats, 48 dots in all. They are made at
    // {0, 0} and hidden, so they need a position before being shown. Array indexes start at 0 but
    // names at 1: timerDots[0][11] is TimerDot1_12.
    for (int c = 0; c < 4; ++c) {
        engine::UIImage& pop = Image(scene, "EmotePop" + std::to_string(c + 1), &gameplayScreen, {0, 0}, {92, 30}, "note.svg");
        online.emotePopTexts[static_cast<size_t>(c)] =
            &Text(scene, "EmoteText", &pop.gameObject(), {0, 1}, {88, 26}, "", 16, Hex(0x263238), true);
        pop.gameObject().SetActive(false);
        online.emotePops[static_cast<size_t>(c)] = &pop.gameObject();
        for (int d = 0; d < 12; ++d) {
            engine::UIImage& dot = Image(scene, "TimerDot" + std::to_string(c + 1) + "_" + std::to_string(d + 1),
                                         &gameplayScreen, {0, 0}, {9, 9}, "seat_dot.svg");
            dot.gameObject().SetActive(false);
            online.timerDots[static_cast<size_t>(c)][static_cast<size_t>(d)] = &dot;
        }
    }
    // A child of the canvas rather than of the gameplay screen, so it does not depend on that
    // screen being active. The shade darkens the area behind the plate with black at 45 percent.
    SceneObject& lost = scene.CreateObject("ReconnectingNote", &canvas);
    Flat(scene, "Shade", &lost, {0, 0}, {480, 854}, {0, 0, 0, 0.45f}, true);
    Image(scene, "Plate", &lost, {0, 0}, {320, 80}, "note.svg");
    Text(scene, "ReconnectingText", &lost, {0, 2}, {300, 60}, Tr("Reconnecting…"), 32, Hex(0x263238), true);
    lost.SetActive(false);
    online.reconnecting = &lost;
    // The component belongs to the GameUI's object; the caller gets a reference and must not
    // delete it.
    return online;
}

}  // namespace ludo::app
