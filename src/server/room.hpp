#pragma once
// One room of the game server: its seats, its game on the rules core, its timers, its log. A room
// is driven from one strand (one thread at a time): every message of its peers, every
// disconnection and every due timer goes through Handle, Disconnected and Tick, with the time now
// (seconds on a steady clock). What it sends leaves through RoomOutput, to peers by id; every event
// is appended to its log before it is sent. The room decides no rule itself: it asks the core.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fair/scheme.hpp"
#include "online/clients/game_protocol.hpp"
#include "rules/bot_level.hpp"
#include "rules/core.hpp"
#include "server/faces.hpp"

namespace ludo::server {

using PeerId = std::uint64_t;

// Where a room's settled events are kept, one record per version, in order.
class RoomLog {
public:
    virtual ~RoomLog() = default;
    // Appends the record of `version`; false when it could not be written (then nothing is sent).
    virtual bool Append(std::int64_t version, const std::string& record) = 0;
    // Every record so far, in order (for a room's log asked for by its players); false with `why`
    // when they cannot be read.
    virtual bool Records(std::vector<std::string>& out, std::string& why) const {
        out.clear();
        why = "this room's log cannot be read back";
        return false;
    }
    // The game is over and its seed revealed: `exported` is the room's log as players check it
    // (docs/fair-dice.md), kept beside the records for `ludo verify`.
    virtual void Finished(const std::string& exported) { (void)exported; }
};

// What a room sends: texts to peers, the closing of a peer, and lines for the operator.
class RoomOutput {
public:
    virtual ~RoomOutput() = default;
    virtual void Send(PeerId peer, const std::string& text) = 0;
    // The peer's connection is replaced by another of the same seat: close it.
    virtual void Drop(PeerId peer) = 0;
    virtual void Log(const std::string& line) = 0;
};

struct RoomTimes {
    double botDelay = 0.6;       // a bot's pause before it rolls or moves
    double awaySeconds = 30;     // an away seat's decision when the room has no timer
    double idleClose = 600;      // nobody connected (or the game over) this long: closed
    double emoteGap = 2;         // one emote per seat this often
    int spectatorsMost = 32;
    int defaultTimer = 0;        // a room whose host chose no timer
    double revealSeconds = 15;   // after the start, the dice key waits this long for the seats' reveals
    double roomLogGap = 1;       // one room log per peer this often
};

inline constexpr int kKeptEvents = 256;  // events kept for resuming clients
inline constexpr int kTimeoutsBeforeHold = 3;

class Room {
public:
    Room(std::string code, RoomTimes times, RoomOutput& out, std::unique_ptr<RoomLog> log,
         std::unique_ptr<FaceSource> faces);

    // A new room with its host in seat 0 (answered "created"); false when its log failed. A create
    // sent again with the same `createKey` is answered with this room and its host's seat.
    bool Open(const online::RoomSettings& settings, const std::string& hostName, PeerId host, double now,
              const std::string& createKey = "");
    // Rebuilds the room from its log's records, through the core; false with `why` when a record
    // does not follow from the ones before. A closed room is restored closed.
    bool Restore(const std::vector<std::string>& records, double now, std::string& why);

    struct Result {
        bool wrongSecret = false;  // a reconnect with a wrong secret (the server counts it per address)
    };
    Result Handle(PeerId peer, const online::ClientMessage& m, double now);
    void Disconnected(PeerId peer, double now);
    void Tick(double now);
    // When Tick is next due; nullopt when no timer runs.
    std::optional<double> Deadline() const;

    const std::string& code() const { return code_; }
    bool closed() const { return phase_ == Phase::Closed; }
    bool over() const { return phase_ == Phase::Over; }
    bool playing() const { return phase_ == Phase::Playing; }
    std::int64_t version() const { return version_; }
    const rules::State& state() const { return state_; }
    std::vector<int> order() const { return order_; }
    nlohmann::json StateJson(double now) const;
    int Connected() const;
    // The digest of the key the room was created with (empty: none).
    const std::string& createKeyHash() const { return createKeyHash_; }

private:
    enum class Phase { Lobby, Playing, Over, Closed };
    struct Seat {
        bool taken = false;
        std::string name, secretHash;
        PeerId peer = 0;
        bool present = false;  // as the events last said
        bool bot = false;      // played by the room's bot for good (an empty seat, or one left)
        bool held = false;     // played by the bot until its owner comes back
        int timeouts = 0;      // timed-out decisions in a row
        std::int64_t lastSeq = 0;
        std::string lastAnswer;
        double lastEmote = -1e18;
    };

    // Settling: each step works on a copy of the rules state, writes its event, then keeps the copy.
    bool Emit(online::RoomEvent e, nlohmann::json priv = nlohmann::json::object());
    bool TakeSeat(int seat, const std::string& name, const std::string& secretHash);
    bool StartGame(std::int64_t seq);
    // `why` (when given) is set when the dice refuse the roll (a link that does not follow).
    bool DoRoll(int seat, const std::string& by, std::int64_t seq, const fair::Bytes32* link = nullptr,
                std::string* why = nullptr);
    // Each false with `why` when the dice refuse it (then nothing changes), or when its event fails.
    bool DiceCommit(int seat, const fair::Bytes32& commitment, const fair::Bytes32& chainEnd, std::string& why);
    bool DiceReveal(int seat, const fair::Bytes32& secret, std::string& why);
    bool CloseKey();
    bool RevealSeed();
    nlohmann::json DiceJson() const;
    void SendRoomLog(PeerId peer);
    bool DoMove(int seat, int piece, const std::string& by, std::int64_t seq);
    bool Timeout();
    bool BotStep();
    bool OwnerBack(int seat);
    bool SetPresent(int seat, bool present);
    // A seat's owner on connection `peer` (back after a drop): present again, its seat its own.
    void Reseat(int seat, PeerId peer);
    void PrepareDecision(bool announce);
    int BotPiece(int seat);
    bool TimerApplies(int seat) const;
    int DecisionSeconds(int seat) const;
    std::uint8_t MovableNow() const;
    void Close(const std::string& why);
    void UpdateIdle();
    bool Replaying() const { return replay_ && replayAt_ < replay_->size(); }
    const nlohmann::json* NextRecord() const;

    void Send(PeerId peer, const nlohmann::json& j) const;
    void Refuse(PeerId peer, std::int64_t seq, const std::string& reason, const std::string& message, Seat* seat);
    void Ack(PeerId peer, std::int64_t seq, Seat* seat);
    nlohmann::json ResumeAnswer(const char* type, std::int64_t since, double now) const;
    Seat* SeatOf(PeerId peer, int* index = nullptr);

    std::string code_;
    RoomTimes times_;
    RoomOutput& out_;
    std::unique_ptr<RoomLog> log_;
    std::unique_ptr<FaceSource> faces_;
    std::unique_ptr<fair::Dealer> dealer_;  // the room's dice, from Open on
    std::optional<fair::Bytes32> restoredSeed_;  // while restoring: the seed the log's room was dealt with
    bool seedRevealed_ = false;
    std::vector<std::pair<PeerId, double>> logAsked_;  // when each peer last had the room's log
    online::RoomSettings settings_;
    BotLevel level_ = BotLevel::Normal;
    std::uint64_t botSeed_ = 0;
    std::string createKeyHash_;
    Phase phase_ = Phase::Lobby;
    bool broken_ = false;  // the log could not be written: nothing more is settled
    rules::State state_{};
    bool awaitingChoose_ = false;
    std::array<Seat, rules::kMaxSeats> seats_{};
    std::vector<PeerId> spectators_;
    std::vector<int> order_;
    std::int64_t version_ = 0;
    std::deque<std::pair<std::int64_t, std::string>> recent_;  // the last events sent, for resuming
    double now_ = 0;
    std::optional<double> turnDeadline_, botAt_, closeAt_, keyAt_;
    // While restoring: the records and the next one to be settled again.
    const std::vector<nlohmann::json>* replay_ = nullptr;
    std::size_t replayAt_ = 0;
    std::string replayWhy_;
};

// The board the server's games are played on, for 2, 3 or 4 seats.
const rules::Board& ServerBoard(int seats);

}  // namespace ludo::server
