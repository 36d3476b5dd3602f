#pragma once
// Playing online with friends: the Online screen (Host or Join), the host's room (seats, bot level,
// turn timer, the house rules; the code to share, the seats filling; Start), the join screen (type
// the code; wait for the host), and the game itself, under the room's rules, played on the board like a local game from what the game
// server settled. Each corner says who sits there ("Bot" for the server's bots) and marks a seat
// that is away; the seat to play has its turn timer as a ring of dots round its die; emotes pop up
// by the seat that sent them; a dropped connection shows "Reconnecting…" over the board while the
// client connects again by itself.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "engine/translate.hpp"
#include "engine/ui.hpp"
#include "game/outcomes.hpp"
#include "online/clients/game_protocol.hpp"

namespace ludo::online {
class GameServerClient;
}

namespace ludo {

class DiceCheck;
class DiceRecord;
class GameLogic;
class GameUI;
class GameBoardSetup;
class TurnIndicator;

// The outcomes of an online game: the server's "rolled" and "moved" events, played when the rules
// engine reaches them; the player's own taps become intentions sent to the server.
class OnlineOutcomes final : public OutcomeSource {
public:
    online::GameServerClient* client = nullptr;
    int seatHere = -1;

    std::optional<rules::RollResult> Roll(const rules::State& s, int seat, int forcedFace) override;
    std::optional<int> Choose(const rules::State& s, int seat, int face, std::uint8_t movable, BotLevel level,
                              std::uint64_t seed) override;
    bool Chosen(int seat, int k) override;

    // Queues an event of the room (in version order); Pump plays those the rules engine waits for.
    void Push(const online::RoomEvent& e) { events_.push_back(e); }
    // Plays the queued outcomes the rules engine is ready for; `other` takes every other event as
    // it comes up in order (turns, timeouts). Returns the events taken.
    int Pump(GameLogic& logic, const std::function<void(const online::RoomEvent&)>& other);
    void Clear();
    size_t Queued() const { return events_.size(); }

private:
    std::deque<online::RoomEvent> events_;
    bool rollSent_ = false;
    int lastMovableCount_ = 0;
};

class OnlinePlay : public engine::Component {
public:
    GameUI* ui = nullptr;
    GameLogic* logic = nullptr;
    GameBoardSetup* boardSetup = nullptr;
    TurnIndicator* turnIndicator = nullptr;
    // The game-over screen's Check the dice, offered the room's log at the end of an online game;
    // the dice record, which counts online games apart.
    DiceCheck* diceCheck = nullptr;
    DiceRecord* diceRecord = nullptr;
    engine::MainThreadQueue* mainThread = nullptr;

    // The screens.
    engine::SceneObject* onlineScreen = nullptr;  // Host or Join
    engine::SceneObject* hostScreen = nullptr;
    engine::SceneObject* joinScreen = nullptr;
    engine::SceneObject* hostSettings = nullptr;  // the rows shown before the room is open
    engine::SceneObject* hostRoom = nullptr;      // the code, the seats and Start, once it is
    engine::UIText* roomCode = nullptr;
    engine::UIText* hostNote = nullptr;  // where friends join; problems
    engine::UIText* joinCode = nullptr;
    engine::UIText* joinAddress = nullptr;
    engine::SceneObject* joinAddressRow = nullptr;  // only when no server is set
    engine::UIText* joinNote = nullptr;  // waiting, or why the join was refused
    engine::UIButton* startButton = nullptr;
    std::array<engine::UIText*, 4> hostSeatTexts{};
    std::array<engine::UIText*, 4> joinSeatTexts{};
    // Settings choices: the word buttons of each row, and their colours.
    std::vector<engine::UIImage*> seatChoices, botChoices, timerChoices;
    engine::Color choiceOn{0, 0, 0, 1}, choiceOff{0, 0, 0, 1};
    // The house rules of the host's room: those chosen with the Rules button ("Classic", "Quick",
    // ...), shown on the Host screen, which opens the same Rules panel to change them.
    engine::UIText* hostRules = nullptr;
    std::function<rules::Options()> chosenRules;
    std::function<void()> openRules;

    // In the game.
    engine::SceneObject* reconnecting = nullptr;  // "Reconnecting…" over the board
    engine::SceneObject* emoteBar = nullptr;
    std::array<engine::SceneObject*, 4> emotePops{};   // by corner - 1
    std::array<engine::UIText*, 4> emotePopTexts{};
    std::array<std::array<engine::UIImage*, 12>, 4> timerDots{};  // by corner - 1
    std::array<engine::SceneObject*, 4> dice{};                   // by corner - 1
    engine::SceneObject* gameplayBoard = nullptr;

    // The server to talk to ("ws://HOST:PORT/"); empty: Host starts one inside the game.
    std::string serverUrl;
    // Starts the server inside the game for one room: its url for this device, the address
    // friends type in (empty when it cannot be found), or false with `why`.
    std::function<bool(std::string& url, std::string& address, std::string& why)> startHostedServer;
    std::function<void()> stopHostedServer;

    static constexpr const char* kEmotes[6] = {"thumbs_up", "laugh", "wow", "sad", "angry", "gg"};
    // TRANSLATORS: the emotes' words, on their buttons and popped up by a seat's corner.
    static constexpr const char* kEmoteWords[6] = {engine::N_("Nice!"), engine::N_("Ha ha"), engine::N_("Wow"), engine::N_("Oh no"), engine::N_("Grr"), engine::N_("GG")};

    OnlinePlay();
    ~OnlinePlay() override;
    void Update() override;

    // Navigation, bound to the screens' buttons.
    void OpenOnline();  // Play with the Online tile chosen
    void OpenHost();
    void OpenJoin();
    void Back();  // to the selection screen, leaving any room
    void ChooseSeats(int seats);
    void ChooseBot(int level);  // 0 easy, 1 normal, 2 hard
    void ChooseTimer(int index);  // 0 off, 15, 30, 60
    void OpenRules();
    void OpenRoom();
    void CopyCode();
    void StartGame();
    void JoinRoom();
    void FocusAddress(bool address) { typingAddress_ = address; }
    void SendEmote(int index);
    // The game left by Home or ended: the connection is closed.
    void LeaveGame();

    bool InGame() const { return inGame_; }
    const std::string& Room() const { return room_; }
    // The house rules of the room, as its server said (the classic game before any room).
    const rules::Options& RoomRules() const { return roomRules_; }

    // Why a join was refused, in the player's words.
    static std::string RefusalText(const std::string& reason, const std::string& message);

private:
    struct SeatView {
        std::string name;
        bool bot = false, away = false, held = false;
    };
    void Connect(const std::string& url);
    void OnSeated(const nlohmann::json& state);
    void ReadRoomRules(const nlohmann::json& state);
    rules::Options ChosenRules() const { return chosenRules ? chosenRules() : rules::Options{}; }
    void OnState(const nlohmann::json& state);
    void OnEvent(const online::RoomEvent& e);
    void OnTurnEvent(const online::RoomEvent& e);
    void ReadPlayers(const nlohmann::json& state);
    void ShowSeats();
    void ShowLabels();
    void BeginGame();
    void Type();
    void ShowChoices();
    void ShowTimerRing();
    void ShowEmote(int seat, const std::string& emote);
    void WidenLabels(bool wide);
    void Note(engine::UIText* text, const std::string& says);

    std::unique_ptr<online::GameServerClient> client_;
    OnlineOutcomes outcomes_;
    std::string room_, hostAddress_, hostedUrl_;
    rules::Options roomRules_;
    int seats_ = 2, bot_ = 1, timer_ = 2;  // timer_: index of {0, 15, 30, 60}
    int seatHere_ = -1;
    bool hosting_ = false, inGame_ = false, started_ = false, typingAddress_ = false;
    std::array<SeatView, 4> seatViews_{};
    int timerSeat_ = -1;
    double timerStart_ = 0, timerSeconds_ = 0;
    std::array<double, 4> emoteUntil_{};
    std::string typedCode_, typedAddress_;
};

}  // namespace ludo
