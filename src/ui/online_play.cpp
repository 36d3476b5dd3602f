/*
 * Plays a game whose dice and moves a server decides: it opens or joins a room, follows who sits
 * there and feeds the server's outcomes to the local board. The screens lead to Connect, whose
 * client reports seatings, whole states and single events. Seat changes and emotes take effect at
 * once, while turn events queue in outcomes_ until Update pumps them into the game logic, each
 * when the board is ready for it. BeginGame switches the shared game logic over to the server's
 * outcomes and the room's rules, and LeaveGame switches it back; both can be reached by more than
 * one path.
 */
#include "ui/online_play.hpp"

#include <algorithm>
#include <cmath>

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/translate.hpp"
#include "fair/room_log.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "game/prefabs.hpp"
#include "online/clients/game_server_client.hpp"
#include "rules/house_rules.hpp"
#include "stores/dice_record.hpp"
#include "ui/dice_check.hpp"
#include "ui/game_ui.hpp"
#include "ui/rules_choice.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo {

using engine::Fill;
using engine::Tr;
using engine::TrC;

namespace {
// OpenRoom indexes these tables with timer_ and bot_, so the clamps in ChooseTimer and ChooseBot
// must match their lengths.
constexpr int kTimers[4] = {0, 15, 30, 60};
constexpr const char* kBots[3] = {"easy", "normal", "hard"};

// Accepts null, and calls SetActive only on a real change, as Update comes through here each step.
void SetShown(engine::SceneObject* obj, bool shown) {
    if (obj && obj->ActiveSelf() != shown) obj->SetActive(shown);
}

// The name of a seat as the corners and the lobby show it: at most ten characters.
std::string Shown(const std::string& name) { return name.size() > 10 ? name.substr(0, 9) + "." : name; }

}  // namespace

// ---- Outcomes from the server ------------------------------------------------------------------

std::optional<rules::RollResult> OnlineOutcomes::Roll(const rules::State&, int seat, int) {
    // The player's own die: the server is asked to roll it once; every roll shows when its event
    // comes (Pump).
    if (seat == seatHere && client && !rollSent_) {
        // Stays set until the "rolled" event is taken or Clear runs, so asking again in the
        // meantime sends no second request.
        rollSent_ = true;
        client->Roll();
    }
    // No result is given here for any seat; Pump hands the roll to the logic through PlayRoll.
    return std::nullopt;
}

std::optional<int> OnlineOutcomes::Choose(const rules::State&, int, int, std::uint8_t, BotLevel, std::uint64_t) {
    return std::nullopt;  // the seat's move comes as the server's "moved"
}

// Tells the server which piece the player here picked. The result is false in every case, and the
// piece moves only when Pump plays the server's "moved" event.
bool OnlineOutcomes::Chosen(int seat, int k) {
    // One movable piece moves at once on the server: its "moved" follows by itself.
    if (seat == seatHere && client && lastMovableCount_ >= 2) client->Choose(k);
    return false;
}

// Forgets everything tied to the earlier course of the game. A rollSent_ left over from a lost
// connection would keep the next roll from being sent.
void OnlineOutcomes::Clear() {
    events_.clear();
    rollSent_ = false;
    lastMovableCount_ = 0;
}

// Plays queued events strictly in order and returns how many it took. A roll or move the board is
// not yet ready for stops the loop and stays at the front, holding back all that follows it, so a
// later call goes on from there. Events of other kinds go to `other` in their turn.
int OnlineOutcomes::Pump(GameLogic& logic, const std::function<void(const online::RoomEvent&)>& other) {
    int taken = 0;
    while (!events_.empty()) {
        const online::RoomEvent e = events_.front();
        if (e.kind == "rolled") {
            // The logic must be waiting for a roll of this very seat; otherwise the previous turn
            // is still being played out here.
            if (logic.AwaitingNow() != GameLogic::Awaiting::Roll || logic.TurnIndex() != e.seat) break;
            events_.pop_front();
            rollSent_ = false;
            // Chosen reads this count to decide whether the server needs to be told of the pick.
            lastMovableCount_ = static_cast<int>(e.movable.size());
            // The logic gets the first draw together with the final face: draws 6, 2 with face 2
            // give {6, 2}, while no draws and face 4 give {4, 4}.
            const int drawn = e.draws.empty() ? e.face : e.draws.front();
            logic.PlayRoll(e.seat, {drawn, e.face});
        } else if (e.kind == "moved") {
            if (logic.AwaitingNow() != GameLogic::Awaiting::Choice || logic.TurnIndex() != e.seat) break;
            events_.pop_front();
            logic.PlayChoice(e.seat, e.piece);
            // The position after the move is compared with the server's. A difference is only
            // logged; nothing is moved to match it.
            const int at = logic.SnapshotState().index[e.seat][e.piece];
            if (at != e.to)
                engine::Log("Online game: piece " + std::to_string(e.piece) + " of seat " + std::to_string(e.seat) +
                            " is at " + std::to_string(at) + " here, at " + std::to_string(e.to) + " on the server");
        } else {
            events_.pop_front();
            if (other) other(e);
        }
        ++taken;
    }
    return taken;
}

// ---- Screens -----------------------------------------------------------------------------------

OnlinePlay::OnlinePlay() = default;

// The client goes first, so that its connection is closed before the server it may be talking to
// is stopped.
OnlinePlay::~OnlinePlay() {
    client_.reset();
    if (stopHostedServer) stopHostedServer();
}

// Turns the server's reason code into a translated sentence. An unlisted reason falls back to the
// server's own message, and to the bare code when that message is empty.
std::string OnlinePlay::RefusalText(const std::string& reason, const std::string& message) {
    if (reason == "no_such_room") return Tr("No room has that code");
    if (reason == "room_full") return Tr("That room is full");
    if (reason == "already_started") return Tr("That game has already started");
    if (reason == "too_many_attempts") return Tr("Too many wrong codes: wait a few minutes");
    if (reason == "connect") return Tr("Cannot reach the game server");
    if (reason == "bad_rules") return Tr("The game server cannot play these house rules");
    return message.empty() ? reason : message;
}

// Sets a text only when it differs, and accepts null. The words can come from the server, as a
// refusal's message does, so they pass through Printable before they are shown.
void OnlinePlay::Note(engine::UIText* text, const std::string& says) {
    if (text && text->text != says) text->text = engine::Printable(says);
}

void OnlinePlay::OpenOnline() {
    SetShown(ui->mainSelectionScreenPanel, false);
    SetShown(hostScreen, false);
    SetShown(joinScreen, false);
    SetShown(onlineScreen, true);
}

void OnlinePlay::OpenHost() {
    SetShown(onlineScreen, false);
    SetShown(hostScreen, true);
    SetShown(hostSettings, true);
    SetShown(hostRoom, false);
    Note(hostNote, "");
    ShowChoices();
}

// The address row shows only when no server is configured, since JoinRoom needs a typed address
// just then. The code is cleared on each opening, but an address typed earlier is kept.
void OnlinePlay::OpenJoin() {
    SetShown(onlineScreen, false);
    SetShown(joinScreen, true);
    SetShown(joinAddressRow, serverUrl.empty());
    typingAddress_ = false;
    typedCode_.clear();
    Note(joinNote, Tr("Type the room's code"));
    for (auto* t : joinSeatTexts) Note(t, "");
}

// Also used where no room was ever opened, which LeaveGame copes with.
void OnlinePlay::Back() {
    LeaveGame();
    SetShown(onlineScreen, false);
    SetShown(hostScreen, false);
    SetShown(joinScreen, false);
    SetShown(ui->mainSelectionScreenPanel, true);
}

// The choices only change what OpenRoom will ask for; nothing is sent to a server here.
void OnlinePlay::ChooseSeats(int seats) {
    seats_ = std::clamp(seats, 2, 4);
    ShowChoices();
}
void OnlinePlay::ChooseBot(int level) {
    bot_ = std::clamp(level, 0, 2);
    ShowChoices();
}
void OnlinePlay::ChooseTimer(int index) {
    timer_ = std::clamp(index, 0, 3);
    ShowChoices();
}

void OnlinePlay::OpenRules() {
    if (openRules) openRules();
}

// Tints the chosen item of each row. The seat row starts at two players, so item 0 stands for 2
// seats and item 2 for 4, whereas the other rows compare their index directly.
void OnlinePlay::ShowChoices() {
    Note(hostRules, RulesBadge(ChosenRules()));
    for (size_t i = 0; i < seatChoices.size(); ++i)
        seatChoices[i]->color = static_cast<int>(i) + 2 == seats_ ? choiceOn : choiceOff;
    for (size_t i = 0; i < botChoices.size(); ++i) botChoices[i]->color = static_cast<int>(i) == bot_ ? choiceOn : choiceOff;
    for (size_t i = 0; i < timerChoices.size(); ++i)
        timerChoices[i]->color = static_cast<int>(i) == timer_ ? choiceOn : choiceOff;
}

// Replaces any earlier client with a new one for `url` and hooks up its callbacks. The old client
// is destroyed and the queue emptied first, so that nothing from a former room reaches the next
// game. The callbacks capture `this`, so the client must not outlive this component, which owns
// it.
void OnlinePlay::Connect(const std::string& url) {
    client_.reset();
    outcomes_.Clear();
    online::GameServerClient::Options o;
    o.url = url;
    o.mainThread = mainThread ? mainThread : scene().devices().mainThread;
    client_ = std::make_unique<online::GameServerClient>(o);
    outcomes_.client = client_.get();
    client_->onSeated.Subscribe([this](const nlohmann::json& state) { OnSeated(state); });
    client_->onState.Subscribe([this](const nlohmann::json& state) { OnState(state); });
    client_->onEvent.Subscribe([this](const online::RoomEvent& e) { OnEvent(e); });
    client_->onRefused.Subscribe([this](std::int64_t seq, const std::string& reason, const std::string& message) {
        engine::Log("Online: refused (" + engine::Printable(reason) + ")");
        if (seq != 0) return;  // an intention out of step: the next event puts the game right
        const std::string says = RefusalText(reason, message);
        // hosting_ tells which screen is waiting for the answer. A host also gets the settings
        // back, so that another room can be tried.
        Note(hosting_ ? hostNote : joinNote, says);
        if (hosting_) SetShown(hostSettings, true);
    });
    client_->onLink.Subscribe([this](online::GameServerClient::Link link) {
        using L = online::GameServerClient::Link;
        if (link == L::Reconnecting) engine::Log("Online: reconnecting");
        if (link == L::Connected && started_) engine::Log("Online: connected again");
        // The sign is shown only once there is a room or a game to return to, not while a first
        // connection is being made.
        SetShown(reconnecting, link == L::Reconnecting && (inGame_ || !room_.empty()));
    });
}

// Opens a room on the configured server or, with none configured, on one started on this machine.
// It only sends the request: the code and the seats appear when OnSeated runs.
void OnlinePlay::OpenRoom() {
    hosting_ = true;
    hostAddress_.clear();
    if (serverUrl.empty()) {
        std::string url, why;
        if (!startHostedServer || !startHostedServer(url, hostAddress_, why)) {
            // TRANSLATORS: %s is why (in English).
            Note(hostNote, Fill(Tr("Cannot start a game server here: %s"), {why}));
            return;
        }
        // Remembered only after a successful start; LeaveGame takes a non-empty value as the sign
        // that there is a server to stop.
        hostedUrl_ = url;
    }
    Connect(serverUrl.empty() ? hostedUrl_ : serverUrl);
    online::RoomSettings settings;
    settings.seats = seats_;
    settings.bot = kBots[bot_];
    settings.timer = kTimers[timer_];
    settings.spectators = false;
    settings.rules = ChosenRules();
    client_->Create(settings, "Player 1");
    SetShown(hostSettings, false);
    Note(hostNote, Tr("Opening a room…"));
}

// Checks the typed code, and the address where one is needed, before connecting, so that a typing
// slip leaves the present client untouched.
void OnlinePlay::JoinRoom() {
    if (!online::IsRoomCode(typedCode_)) {
        Note(joinNote, Tr("A code has 6 letters and digits"));
        return;
    }
    std::string url = serverUrl;
    if (url.empty()) {
        if (typedAddress_.empty()) {
            Note(joinNote, Tr("Type the host's address"));
            return;
        }
        // Port 7420 is added only where none was typed: "myhost" becomes "myhost:7420/", while
        // "myhost:9000" gets just the slash.
        const bool port = typedAddress_.find(':') != std::string::npos;
        url = "ws://" + typedAddress_ + (port ? "/" : ":7420/");
    }
    hosting_ = false;
    Connect(url);
    client_->Join(typedCode_, "Friend");
    Note(joinNote, Tr("Joining…"));
}

void OnlinePlay::CopyCode() {
    if (room_.empty()) return;
    if (auto* clipboard = scene().devices().clipboard) clipboard->SetText(room_);
    // TRANSLATORS: %s is the address of this machine's game server, as "192.168.1.20:7420".
    Note(hostNote, hostAddress_.empty() ? Tr("Code copied") : Fill(Tr("Code copied; friends join at %s"), {hostAddress_}));
}

// Only asks the server. started_ is set by BeginGame, when the server's "started" event or a
// playing state arrives.
void OnlinePlay::StartGame() {
    if (client_ && hosting_ && !started_) client_->Start();
}

// The index must fall within the six entries of kEmotes.
void OnlinePlay::SendEmote(int index) {
    if (client_ && inGame_ && index >= 0 && index < 6) client_->Emote(kEmotes[index]);
}

// Ends the room from whatever stage it has reached and gives the shared game logic back to local
// play. Back and Update both call it, and it may run with no client or game at all, so each step
// tolerates there being nothing to undo.
void OnlinePlay::LeaveGame() {
    if (client_) {
        // The server is told of leaving only when a game is under way; a room still waiting is
        // just closed.
        if (inGame_ && started_) client_->Leave();
        client_->Close();
    }
    if (diceCheck) diceCheck->Hide();
    client_.reset();
    // outcomes_ holds a plain pointer to the client, which has just been destroyed.
    outcomes_.client = nullptr;
    outcomes_.Clear();
    // Without this the logic would go on waiting for server outcomes in the next local game.
    if (logic) logic->SetOutcomeSource(nullptr);
    inGame_ = started_ = false;
    room_.clear();
    // The next game on this device is played with the rules chosen here again.
    roomRules_ = {};
    if (logic) logic->SetRules(ChosenRules());
    seatHere_ = -1;
    timerSeat_ = -1;
    seatViews_ = {};
    SetShown(reconnecting, false);
    SetShown(emoteBar, false);
    WidenLabels(false);
    // With inGame_ now false, this call empties the seat labels and the next one puts out every
    // timer dot.
    ShowLabels();
    ShowTimerRing();
    // Comes after the client is gone, so the hosted server is not stopped under a live connection.
    if (stopHostedServer && !hostedUrl_.empty()) stopHostedServer();
    hostedUrl_.clear();
    hosting_ = false;
}

// Takes the seat count and the players from a server state. The JSON is from outside, so each
// member's type is checked before it is read, and an entry without a valid seat from 0 to 3 is
// skipped. Seats not listed keep what was known of them.
void OnlinePlay::ReadPlayers(const nlohmann::json& state) {
    if (!state.is_object()) return;
    if (state.contains("seats") && state["seats"].is_number_integer())
        seats_ = std::clamp(state["seats"].get<int>(), 2, 4);
    if (!state.contains("players") || !state["players"].is_array()) return;
    for (const auto& p : state["players"]) {
        if (!p.is_object() || !p.contains("seat") || !p["seat"].is_number_integer()) continue;
        const int s = p["seat"].get<int>();
        if (s < 0 || s >= 4) continue;
        SeatView& v = seatViews_[static_cast<size_t>(s)];
        // The server's text: a name is cleaned as any name from outside; a wrong member is none.
        auto flag = [&p](const char* key) { return p.contains(key) && p[key].is_boolean() && p[key].get<bool>(); };
        v.name = p.contains("name") && p["name"].is_string() ? online::CleanName(p["name"].get<std::string>()) : "";
        v.bot = flag("bot");
        v.away = flag("away");
        v.held = flag("held");
    }
}

void OnlinePlay::ReadRoomRules(const nlohmann::json& state) {
    // The rules are the server's, whatever was asked: the game on this board plays what it deals.
    roomRules_ = {};
    if (!state.is_object() || !state.contains("rules")) return;
    std::string why;
    // Parses the whole game state but keeps only its rules. If that fails, roomRules_ stays at the
    // defaults set above, which OnSeated treats as the classic game.
    if (const auto s = rules::FromJson(state["rules"], why)) {
        roomRules_ = s->rules;
    } else {
        engine::Log("Online: the server's state could not be read: " + why);
    }
}

// Runs when the server has given this player a seat. A non-empty room_ also ends the typing of a
// code in Update.
void OnlinePlay::OnSeated(const nlohmann::json& state) {
    room_ = client_->room();
    seatHere_ = client_->seat();
    outcomes_.seatHere = seatHere_;
    ReadPlayers(state);
    ReadRoomRules(state);
    const bool classic = roomRules_ == rules::Options{};
    engine::Log("Online: seat " + std::to_string(seatHere_) + " in room " + room_ +
                (classic ? "" : ", rules " + rules::RulesName(roomRules_)));
    if (hosting_) {
        SetShown(hostRoom, true);
        Note(roomCode, room_);
        // The rules read from the state are compared with those asked for, so that the host learns
        // of a difference before friends join.
        if (!(roomRules_ == ChosenRules())) {
            // A server from before house rules plays the classic game.
            // TRANSLATORS: %s names the rules the server plays, as "Classic rules".
            Note(hostNote, Fill(Tr("This game server plays %s only"), {RulesBadge(roomRules_)}));
        } else {
            Note(hostNote, hostAddress_.empty()
                               ? Tr("Friends join with this code")
                               // TRANSLATORS: %s is the address of this machine's game server, as "192.168.1.20:7420".
                               : Fill(Tr("Server in this game, for this room only: friends on this network join at %s"),
                                      {hostAddress_}));
        }
    } else {
        // TRANSLATORS: %s names the room's house rules, as "Quick rules".
        Note(joinNote, classic ? Tr("Waiting for the host to start")
                               : Fill(Tr("Waiting for the host to start: %s"), {RulesBadge(roomRules_)}));
    }
    ShowSeats();
    // A seat can be taken in a game already running; the board is then set from the same state at
    // once.
    if (state.is_object() && state.contains("phase") && state["phase"] == "playing") OnState(state);
}

void OnlinePlay::OnState(const nlohmann::json& state) {
    // The whole state: a game that was missed for too long is put back as the server has it.
    ReadPlayers(state);
    ReadRoomRules(state);
    if (!state.is_object() || !state.contains("rules")) return;
    std::string why;
    auto rulesState = rules::FromJson(state["rules"], why);
    if (!rulesState) {
        engine::Log("Online: the server's state could not be read: " + why);
        return;
    }
    // BeginGame starts a fresh game, so it has to come before the position is put in by
    // ResumeGameData.
    if (!inGame_) BeginGame();
    // Events still queued belong to the time before this state; playing them on top of it would
    // repeat or misplace moves.
    outcomes_.Clear();
    logic->ResumeGameData(*rulesState);
    ShowLabels();
}

// Sorts the server's events. Those about seats and emotes are applied at once, even if the board
// is still playing earlier moves, and the rest are queued for Pump while a game is on.
void OnlinePlay::OnEvent(const online::RoomEvent& e) {
    // Seats index arrays of four, so an event with a seat outside 0 to 3 must not reach the
    // branches that use it.
    const auto seatOk = e.seat >= 0 && e.seat < 4;
    if (e.kind == "seated" && seatOk) {
        seatViews_[static_cast<size_t>(e.seat)] = {e.name, false, false, false};
        engine::Log("Online: seat " + std::to_string(e.seat) + " taken");
    } else if (e.kind == "vacated" && seatOk) {
        seatViews_[static_cast<size_t>(e.seat)] = {};
    } else if (e.kind == "started") {
        // The listed seats are filled by bots; this is done before BeginGame so that its labels
        // already show them.
        for (int b : e.bots)
            if (b >= 0 && b < 4) seatViews_[static_cast<size_t>(b)] = {"Bot", true, false, false};
        engine::Log("Online: the game starts");
        BeginGame();
    } else if ((e.kind == "away" || e.kind == "present") && seatOk) {
        // One branch serves both directions: "away" sets the mark and "present" clears it, as the
        // next branch does for a bot holding a seat.
        seatViews_[static_cast<size_t>(e.seat)].away = e.kind == "away";
    } else if ((e.kind == "bot_holds" || e.kind == "owner_back") && seatOk) {
        seatViews_[static_cast<size_t>(e.seat)].held = e.kind == "bot_holds";
    } else if (e.kind == "left" && seatOk) {
        seatViews_[static_cast<size_t>(e.seat)] = {"Bot", true, false, false};
    } else if (e.kind == "emote" && seatOk) {
        ShowEmote(e.seat, e.emote);
    } else if (inGame_) {
        // The turn's outcomes, played in order as the board reaches them.
        outcomes_.Push(e);
        // A queued event has changed no seat yet, so the seat lists and labels need no refresh.
        return;
    }
    ShowSeats();
    ShowLabels();
}

// Receives, through Pump, the events that are neither a roll nor a move. It runs in queue order,
// so a turn's clock or the end of the game shows only after the moves before it have been handed
// to the logic.
void OnlinePlay::OnTurnEvent(const online::RoomEvent& e) {
    if (e.kind == "turn") {
        timerSeat_ = e.seat;
        timerSeconds_ = e.seconds;
        // The countdown runs on the scene's clock from the moment the event is taken here, not
        // from when it arrived.
        timerStart_ = scene().Time();
    } else if (e.kind == "game_over") {
        std::string order;
        for (int s : e.order) order += std::to_string(s);
        engine::Log("Online: game over, order " + order);
        // No seat is on the clock any more, which turns the timer ring off.
        timerSeat_ = -1;
        // Every roll can be checked now: the server reveals its seed with the game's end.
        if (diceCheck) {
            diceCheck->agrees = [this](std::string_view text) -> std::string {
                std::string why;
                const auto log = fair::ReadRoomLog(text, why);
                return client_ && log ? client_->Disagreement(*log) : std::string();
            };
            // Called later, perhaps after LeaveGame has destroyed the client, so client_ is tested
            // at that time and `done` is answered either way.
            diceCheck->Offer([this](DiceCheck::Done done) {
                if (client_) client_->RequestRoomLog(std::move(done));
                else done(std::nullopt, "the game has left the server");
            });
        }
    } else if (e.kind == "timeout") {
        engine::Log("Online: seat " + std::to_string(e.seat) + "'s time ran out");
    }
}

// Writes the same four lines to the host's and the joiner's lists. Seats beyond the room's count
// get an empty line, which wipes what an earlier, larger room left there.
void OnlinePlay::ShowSeats() {
    for (int s = 0; s < 4; ++s) {
        std::string says;
        if (s < seats_) {
            const SeatView& v = seatViews_[static_cast<size_t>(s)];
            const std::string who = v.bot ? TrC("seat label", "Bot")
                                    : v.name.empty() ? Tr("open (a bot if nobody comes)")
                                                     : Shown(v.name);
            // TRANSLATORS: a seat of the room: its number (%1$s) and who takes it (%2$s); "(you)" marks the
            // seat played on this screen.
            says = s == seatHere_ ? Fill(Tr("Seat %1$s: %2$s (you)"), {std::to_string(s + 1), who})
                                  : Fill(Tr("Seat %1$s: %2$s"), {std::to_string(s + 1), who});
        }
        Note(hostSeatTexts[static_cast<size_t>(s)], says);
        Note(joinSeatTexts[static_cast<size_t>(s)], says);
    }
}

// Hands the turn indicator its labels for an online game. Outside a game, and for seats not in
// play, they are empty.
void OnlinePlay::ShowLabels() {
    if (!turnIndicator) return;
    for (int s = 0; s < 4; ++s) {
        const SeatView& v = seatViews_[static_cast<size_t>(s)];
        std::string label;
        if (inGame_ && s < seats_) {
            // A seat held by a bot for its absent owner reads "Bot" too, even if it is the seat
            // played here.
            label = v.bot || v.held ? TrC("seat label", "Bot") : s == seatHere_ ? TrC("seat label", "You") : Shown(v.name);
            // TRANSLATORS: the label of a seat whose player's connection is down; %s is the player's name.
            if (v.away && !v.bot) label = Fill(Tr("%s (away)"), {label});
        }
        turnIndicator->onlineLabels[static_cast<size_t>(s)] = label;
    }
}

// Moves from the lobby to the board, once: both the "started" event and a whole state lead here,
// and the second call returns at once. The rules, the outcome source and the local seat are set
// before StartOnlineGame, so that the game starts with them in place.
void OnlinePlay::BeginGame() {
    if (inGame_) return;
    inGame_ = started_ = true;
    SetShown(onlineScreen, false);
    SetShown(hostScreen, false);
    SetShown(joinScreen, false);
    outcomes_.seatHere = seatHere_;
    // The room's rules, not this device's choice: the top bar names them as for any game.
    logic->SetRules(roomRules_);
    logic->SetOutcomeSource(&outcomes_);
    // One bit per seat: seat 2 gives 1 << 2 = 4. With no seat here the mask is 0, which also
    // avoids a shift by -1.
    logic->SetOnlineSeatsHere(seatHere_ >= 0 ? static_cast<std::uint8_t>(1u << seatHere_) : 0);
    if (diceRecord) diceRecord->BeginGame(seats_, true);
    ui->StartOnlineGame(static_cast<PlayerCount>(seats_), seatHere_);
    SetShown(emoteBar, true);
    WidenLabels(true);
    ShowLabels();
}

// BeginGame widens the labels and LeaveGame brings them back to the narrow width; a label that is
// null or has no rectangle is passed over.
void OnlinePlay::WidenLabels(bool wide) {
    // Names need more room than "You" and "Bot".
    if (!turnIndicator) return;
    for (engine::UIText* label : turnIndicator->seatLabels)
        if (auto* rect = label ? label->gameObject().GetComponent<engine::UIRect>() : nullptr)
            rect->size.x = wide ? 120.0f : 54.0f;
}

// Puts the emote's words beside the corner where the seat sits on this board. Seats and corners
// are numbered apart, so the corner is looked up, and anything but 1 to 4 is ignored.
void OnlinePlay::ShowEmote(int seat, const std::string& emote) {
    if (!inGame_ || !boardSetup) return;
    const int corner = boardSetup->CornerOfSeat(seat);
    if (corner < 1 || corner > 4) return;
    for (int i = 0; i < 6; ++i)
        if (emote == kEmotes[i]) Note(emotePopTexts[static_cast<size_t>(corner - 1)], Tr(kEmoteWords[i]));
    // Only the end time is set here; Update shows the pop until then. A further emote from the
    // same corner starts the two seconds again.
    emoteUntil_[static_cast<size_t>(corner - 1)] = scene().Time() + 2.0;
    if (turnIndicator) turnIndicator->Place(*emotePops[static_cast<size_t>(corner - 1)], corner, 6, 1);
}

// Draws the time left as up to twelve dots around the die of the seat on the clock. It is worked
// out anew each step from the start time, and the dots of the other corners are hidden in the same
// pass.
void OnlinePlay::ShowTimerRing() {
    const bool on = inGame_ && timerSeat_ >= 0 && timerSeconds_ > 0 && boardSetup && gameplayBoard &&
                    gameplayBoard->ActiveInHierarchy();
    // Corner 0 matches none of the four, so every dot goes out when the ring is off.
    const int corner = on ? boardSetup->CornerOfSeat(timerSeat_) : 0;
    const double left = on ? std::max(0.0, timerSeconds_ - (scene().Time() - timerStart_)) : 0;
    // Rounded up, so the last dot stays until the time is really over: with 10 of 30 seconds left,
    // 12 * 10 / 30 = 4 dots; with 1 second left, 0.4 gives 1.
    const int lit = on ? static_cast<int>(std::ceil(12 * left / timerSeconds_)) : 0;
    float dieHalf = 0;
    const engine::Vec2 centre = on && turnIndicator ? turnIndicator->DieCentre(corner, dieHalf) : engine::Vec2{};
    // Keeps the dots 9 units outside the die's edge.
    const float radius = dieHalf + 9;
    for (int c = 0; c < 4; ++c)
        for (int d = 0; d < 12; ++d) {
            engine::UIImage* dot = timerDots[static_cast<size_t>(c)][static_cast<size_t>(d)];
            if (!dot) continue;
            const bool shown = c + 1 == corner && d < lit;
            SetShown(&dot->gameObject(), shown);
            if (!shown) continue;
            // Clockwise from the top, the dots still lit being the time left.
            const float a = 3.14159265f * (0.5f - static_cast<float>(d) / 6.0f);
            // Dot 0 has the angle pi/2, at the top, dot 3 has 0, at the right, and dot 6 has
            // -pi/2, at the bottom. The highest dots go out first, so the gap grows back from the
            // top.
            dot->gameObject().localPosition = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0};
            if (ui) dot->color = ui->CurrentColors()[boardSetup->pieceColorSpritesIndex[timerSeat_]];
        }
}

// Reads one step's key presses into the code or the address, then redraws both fields. Tab changes
// fields only while the address row shows.
void OnlinePlay::Type() {
    // The code: letters and digits of the code alphabet; the address: digits, letters, dots and a
    // port after ":" (";" on the keyboard's unshifted key).
    const engine::Scene& s = scene();
    std::string& field = typingAddress_ ? typedAddress_ : typedCode_;
    // A code stops at its fixed length, so further keys are dropped instead of replacing letters.
    const size_t most = typingAddress_ ? 40 : online::kRoomCodeLength;
    if (s.KeyPressed("backspace") && !field.empty()) field.pop_back();
    if (s.KeyPressed("tab") && joinAddressRow && joinAddressRow->ActiveInHierarchy()) typingAddress_ = !typingAddress_;
    auto take = [&](char c) {
        if (field.size() < most) field.push_back(c);
    };
    for (char c = 'a'; c <= 'z'; ++c)
        if (s.KeyPressed(std::string(1, c))) {
            // Key names are lower case and codes upper case: the "k" key is looked up in the code
            // alphabet as K, and dropped if it is not there. An address keeps the lower case.
            const char up = static_cast<char>(c - 'a' + 'A');
            if (typingAddress_)
                take(c);
            else if (online::kRoomCodeAlphabet.find(up) != std::string_view::npos)
                take(up);
        }
    for (char c = '0'; c <= '9'; ++c)
        if (s.KeyPressed(std::string(1, c)) &&
            (typingAddress_ || online::kRoomCodeAlphabet.find(c) != std::string_view::npos))
            take(c);
    if (typingAddress_) {
        if (s.KeyPressed(".")) take('.');
        if (s.KeyPressed("-")) take('-');
        if (s.KeyPressed(":") || s.KeyPressed(";")) take(':');
    }
    // The underscore marks where the next character goes, so a full code shows none.
    const bool full = typedCode_.size() >= static_cast<size_t>(online::kRoomCodeLength);
    Note(joinCode, typedCode_ + (typingAddress_ || full ? "" : "_"));
    Note(joinAddress, typedAddress_ + (typingAddress_ ? "_" : ""));
    if (s.KeyPressed("return")) JoinRoom();
}

// Takes input first, then plays waiting outcomes, then redraws what depends on time. The queue is
// emptied here bit by bit, as the board catches up with the server.
void OnlinePlay::Update() {
    // The code can be typed until a seat is taken (again after a refused join).
    if (joinScreen && joinScreen->ActiveInHierarchy() && room_.empty()) Type();
    if (inGame_ && logic) {
        // A game left by Home, or over: the room is left.
        if (ui && ui->mainSelectionScreenPanel && ui->mainSelectionScreenPanel->ActiveInHierarchy()) {
            // LeaveGame also clears the timer and the labels, so the rest of the step is skipped.
            LeaveGame();
            return;
        }
        outcomes_.Pump(*logic, [this](const online::RoomEvent& e) { OnTurnEvent(e); });
    }
    ShowTimerRing();
    const double now = scene().Time();
    // Leaving the game hides the pops even if their two seconds are not over.
    for (int c = 0; c < 4; ++c) SetShown(emotePops[static_cast<size_t>(c)], inGame_ && now < emoteUntil_[static_cast<size_t>(c)]);
    if (hostScreen && hostScreen->ActiveInHierarchy()) {
        // Start can be pressed only between the room's opening and the game's start.
        if (startButton) startButton->interactable = client_ && !room_.empty() && !started_;
        // The Rules panel, opened from here, changes the rules of the room still to open.
        if (hostSettings && hostSettings->ActiveSelf()) Note(hostRules, RulesBadge(ChosenRules()));
    }
}

}  // namespace ludo
