// A room of the game server: seats, the game on the rules core, timers, and its log.
#include "server/room.hpp"

#include <algorithm>
#include <bit>
#include <cctype>

#include "board_data/positions.hpp"
#include "engine/json.hpp"
#include "fair/room_log.hpp"
#include "rules/house_rules.hpp"
#include "server/secrets.hpp"
#include "tools/position_data.hpp"

namespace ludo::server {

using online::ClientType;
using online::RoomEvent;

// Runs one room from lobby to closing as a log of numbered events: seats, the dice exchange,
// rolls, moves, clocks and bots. Messages come in through Handle and time through Tick, and both
// call the same steps, which announce each change through Emit. DoRoll and DoMove work on a copy
// of the game and keep it once Emit has accepted the event. Restore drives those steps from a
// saved log, with Emit comparing events instead of appending them. A failed append sets `broken_`,
// after which Emit refuses everything. `now_` must be current before a step starts a clock.
const rules::Board& ServerBoard(int seats) {
    // Built once, at the first call; index 0 is the board for two seats, index 2 the one for four.
    static const std::array<rules::Board, 3> boards = [] {
        const tools::PositionData data = tools::MakePositionData();
        std::array<rules::Board, 3> out{};
        for (int n = 2; n <= 4; ++n) {
            std::vector<std::vector<int>> paths;
            // SeatCorner counts corners from 1, the paths from 0.
            for (int s = 0; s < n; ++s) paths.push_back(data.paths[SeatCorner(s, n) - 1].movablePositionIndex);
            out[n - 2] = rules::MakeBoard(paths);
        }
        return out;
    }();
    // A number out of range gets the nearest board: 1 gives that of two seats, 9 that of four.
    return boards[std::clamp(seats, 2, 4) - 2];
}

namespace {
// Lists the set bits of a piece mask: 0b0101 gives 0 and 2.
std::vector<int> Pieces(std::uint8_t mask) {
    std::vector<int> out;
    for (int k = 0; k < rules::kPiecesPerSeat; ++k)
        if ((mask >> k) & 1) out.push_back(k);
    return out;
}
std::string SeatWord(int seat) { return "seat " + std::to_string(seat); }
// The host's seat secret of a room created with a key: the key's holder (and no one else) can be
// given it again when it sends its create a second time.
std::string HostSecret(const std::string& key) { return Sha256Hex("ludo host seat " + key).substr(0, 32); }
}  // namespace

Room::Room(std::string code, RoomTimes times, RoomOutput& out, std::unique_ptr<RoomLog> log,
           std::unique_ptr<FaceSource> faces)
    : code_(std::move(code)), times_(times), out_(out), log_(std::move(log)), faces_(std::move(faces)) {
    // A room left with this default can be restored only from a log that already reveals its seed,
    // since the new memory source holds none.
    if (!faces_) faces_ = MakeMemoryFaces();
}

// ---- Settling -----------------------------------------------------------------------------

const nlohmann::json* Room::NextRecord() const { return Replaying() ? &(*replay_)[replayAt_] : nullptr; }

// Takes one event into the room: live it is appended to the log first and sent to the peers after,
// so nobody sees an event the log lacks. False means the event did not happen and the caller must
// not apply its change. `priv` is what the log needs for a restore but the peers must not see.
bool Room::Emit(RoomEvent e, nlohmann::json priv) {
    if (broken_) return false;
    e.version = version_ + 1;
    nlohmann::json j = online::EventToJson(e, code_);
    if (replay_) {
        // When the records run out in the middle of a step, the rest of it falls through and is
        // appended as new. That happens when a log stops after a roll whose single possible move
        // follows by itself.
        if (Replaying()) {
            // Restoring: the event must be the one the log holds.
            const nlohmann::json& rec = (*replay_)[replayAt_];
            // Just the public part is compared; the private part is input to the replay. An event
            // may therefore hold nothing that a replay would work out differently, such as the
            // time of day.
            if (!rec.contains("e") || rec["e"] != j) {
                // The first mismatch is the cause, so later ones do not overwrite it.
                if (replayWhy_.empty())
                    replayWhy_ = "the record of version " + std::to_string(e.version) + " is not what the game gives (" +
                                 j.dump() + ")";
                return false;
            }
            ++replayAt_;
            version_ = e.version;
            recent_.emplace_back(version_, j.dump());
            if (recent_.size() > static_cast<std::size_t>(kKeptEvents)) recent_.pop_front();
            return true;
        }
    }
    nlohmann::json record{{"e", j}};
    // Goes into the record under "p"; the text sent to peers is made from `j` and lacks it.
    if (!priv.empty()) record["p"] = std::move(priv);
    // A room without a log counts as one whose log failed: its first event breaks it.
    if (!log_ || !log_->Append(e.version, record.dump())) {
        broken_ = true;
        out_.Log("Room " + code_ + ": its log could not be written; the room takes no more moves");
        return false;
    }
    version_ = e.version;
    std::string text = j.dump();
    for (const Seat& s : seats_)
        if (s.peer) out_.Send(s.peer, text);
    for (PeerId p : spectators_) out_.Send(p, text);
    recent_.emplace_back(version_, std::move(text));
    // The oldest events fall out here, and a client that missed more than these gets the full
    // state from ResumeAnswer.
    if (recent_.size() > static_cast<std::size_t>(kKeptEvents)) recent_.pop_front();
    return true;
}

// Serves a new room and the replay of its first record alike. Both pass through the opened and
// seed_committed events; a replay then returns, because the host's seat has a record of its own.
bool Room::Open(const online::RoomSettings& settings, const std::string& hostName, PeerId host, double now,
                const std::string& createKey) {
    now_ = now;
    settings_ = settings;
    // Negative asks for the server's default, 0 means no timer. It is settled before the event is
    // made, so the log holds the value in force and a replay does not depend on a changed default.
    if (settings_.timer < 0) settings_.timer = times_.defaultTimer;
    level_ = ParseBotLevel(settings_.bot).value_or(BotLevel::Normal);
    state_ = rules::NewGame(ServerBoard(settings_.seats), settings_.seats, settings_.rules);
    // In a replay Restore has already set it from the first record.
    if (!replay_) botSeed_ = RandomWord();
    // The dice's seed, drawn and kept before anything of the room is written or sent.
    std::string why;
    // A replay must not draw a new seed: its rolls and its commitment would no longer match the
    // log.
    std::optional<fair::Bytes32> seed = replay_ ? restoredSeed_ : faces_->NewSeed(why);
    if (!seed) {
        if (replay_) replayWhy_ = "the room's dice seed is lost";
        out_.Log("Room " + code_ + ": no dice seed (" + why + "); not opened");
        return false;
    }
    try {
        dealer_ = std::make_unique<fair::Dealer>(code_, settings_.seats, *seed);
    } catch (const std::exception& ex) {
        if (replay_) replayWhy_ = std::string("the dice cannot be dealt: ") + ex.what();
        out_.Log("Room " + code_ + ": the dice cannot be dealt (" + ex.what() + "); not opened");
        return false;
    }
    if (!replay_) createKeyHash_ = createKey.empty() ? "" : Sha256Hex(createKey);
    RoomEvent e;
    e.kind = "opened";
    e.settings = settings_;
    // The bots' seed stays in the private part because BotPiece works their choices out from it.
    nlohmann::json priv{{"seed", std::to_string(botSeed_)}};
    if (!createKeyHash_.empty()) priv["create_key_sha256"] = createKeyHash_;
    if (!Emit(e, priv)) return false;
    // Everyone who comes sees the commitment before giving anything.
    RoomEvent c;
    c.kind = "seed_committed";
    c.commitment = fair::Hex(dealer_->SeedCommitmentOf());
    if (!Emit(c)) return false;
    if (replay_) return true;
    // With a create key the secret follows from the key, so Handle can work it out again for a
    // repeated create. Without one it is random, and since the room keeps just its hash it cannot
    // be given twice.
    const std::string secret = createKey.empty() ? RandomHex(16) : HostSecret(createKey);
    if (!TakeSeat(0, hostName.empty() ? "Player 1" : hostName, Sha256Hex(secret))) return false;
    // Set after the seated event has gone out: the host learns of its seat from the state in the
    // answer below, not from an event ahead of it.
    seats_[0].peer = host;
    out_.Log("Room " + code_ + " opened: " + std::to_string(settings_.seats) + " seats, " + settings_.bot + " bots, " +
             (settings_.timer ? std::to_string(settings_.timer) + " s turns" : "no turn timer") +
             (settings_.rules == rules::Options{} ? "" : ", rules " + rules::RulesName(settings_.rules)));
    nlohmann::json answer{{"type", "created"}, {"room", code_}, {"seat", 0}, {"secret", secret},
                          {"version", version_}, {"state", StateJson(now)}};
    Send(host, answer);
    return true;
}

// Logs the seat before filling it. The hash goes into the private part, which is where a restored
// room gets it from to check reconnects.
bool Room::TakeSeat(int seat, const std::string& name, const std::string& secretHash) {
    RoomEvent e;
    e.kind = "seated";
    e.seat = seat;
    e.name = name;
    if (!Emit(e, {{"secret_sha256", secretHash}})) return false;
    Seat& s = seats_[seat];
    // Clears what an earlier holder of the seat left behind, such as its last sequence number and
    // answer.
    s = Seat{};
    s.taken = true;
    s.present = true;
    s.name = name;
    s.secretHash = secretHash;
    return true;
}

// Gives the free seats to bots and starts play, but the first turn waits for the dice key. If
// there is nothing left to reveal the key closes at once, otherwise the last reveal or the
// deadline closes it.
bool Room::StartGame(std::int64_t seq) {
    RoomEvent e;
    e.kind = "started";
    for (int s = 0; s < settings_.seats; ++s)
        if (!seats_[s].taken) e.bots.push_back(s);
    e.turn = state_.turn;
    if (!Emit(e, {{"seq", seq}})) return false;
    for (int s : e.bots) {
        seats_[s].taken = true;
        seats_[s].bot = true;
        seats_[s].name = "Bot";
    }
    // Must come before CloseKey, whose PrepareDecision does nothing unless the room is playing.
    phase_ = Phase::Playing;
    awaitingChoose_ = false;
    if (!replay_) out_.Log("Room " + code_ + " started with " + std::to_string(e.bots.size()) + " bots");
    // The committed seats now reveal; nobody rolls before the key is fixed from their secrets.
    if (dealer_->AllRevealed()) return CloseKey();
    // At this time Tick closes the key without the missing secrets, so a silent seat cannot hold
    // up the game. A replay counts from the moment of the restore.
    keyAt_ = now_ + times_.revealSeconds;
    return true;
}

// Tries the commitment on a copy of the dealer and keeps the copy once the event is logged. On
// false a filled `why` means the dice refused it, an empty one that the log failed; Handle answers
// the two differently.
bool Room::DiceCommit(int seat, const fair::Bytes32& commitment, const fair::Bytes32& chainEnd, std::string& why) {
    fair::Dealer next = *dealer_;
    why = next.Commit(seat, commitment, chainEnd);
    if (!why.empty()) return false;
    RoomEvent e;
    e.kind = "dice_committed";
    e.seat = seat;
    e.commitment = fair::Hex(commitment);
    e.chainEnd = fair::Hex(chainEnd);
    if (!Emit(e)) return false;
    *dealer_ = std::move(next);
    return true;
}

// Works on a copy as DiceCommit does, with the same meaning of `why`.
bool Room::DiceReveal(int seat, const fair::Bytes32& secret, std::string& why) {
    fair::Dealer next = *dealer_;
    why = next.RevealSecret(seat, secret);
    if (!why.empty()) return false;
    RoomEvent e;
    e.kind = "dice_revealed";
    e.seat = seat;
    e.diceSecret = fair::Hex(secret);
    if (!Emit(e)) return false;
    *dealer_ = std::move(next);
    // The last reveal closes the key right away instead of waiting for the deadline.
    return !dealer_->AllRevealed() || CloseKey();
}

// Fixes the dice key from the secrets revealed so far and opens the first turn. StartGame,
// DiceReveal and Tick lead here, whichever comes first.
bool Room::CloseKey() {
    // Cleared first, so that Tick does not close the key a second time.
    keyAt_.reset();
    dealer_->CloseKey();
    RoomEvent e;
    e.kind = "dice_key";
    e.keySeats = dealer_->KeySeats();
    e.key = fair::Hex(dealer_->Key());
    if (!Emit(e)) return false;
    if (!replay_)
        for (int s = 0; s < settings_.seats; ++s)
            if (dealer_->Committed(s) && !dealer_->Revealed(s))
                out_.Log("Room " + code_ + ": " + SeatWord(s) + " gave no reveal; its secret is left out of the dice");
    PrepareDecision(true);
    return true;
}

// Publishes the seed at most once: a finished game reveals it in DoMove, and Close calls here
// again later.
bool Room::RevealSeed() {
    if (seedRevealed_) return true;
    RoomEvent e;
    e.kind = "seed_revealed";
    e.seed = fair::Hex(dealer_->Seed());
    if (!Emit(e)) return false;
    seedRevealed_ = true;
    if (replay_) return true;
    // Must follow the Emit above: from then on a restore takes the seed from the log, while
    // forgetting it earlier could lose it altogether.
    faces_->Forget();
    std::vector<std::string> records;
    std::string why;
    // The export takes the "e" part of each record and leaves "p" out, with its secret hashes and
    // the bots' seed. If the records cannot be read, the export is skipped and the reveal still
    // stands.
    if (log_ && log_->Records(records, why)) {
        std::vector<nlohmann::json> events;
        for (const std::string& r : records)
            if (auto j = engine::ParseJson(r); j && j->is_object() && j->contains("e")) events.push_back((*j)["e"]);
        log_->Finished(fair::ExportRoomLog(code_, settings_.seats, events));
    }
    return true;
}

// What clients may know of the dice at this moment: the key appears once it is closed and the seed
// once it is revealed, so this can go into a state sent at any time.
nlohmann::json Room::DiceJson() const {
    nlohmann::json j{{"commitment", fair::Hex(dealer_->SeedCommitmentOf())}};
    auto& seats = j["seats"] = nlohmann::json::array();
    for (int s = 0; s < settings_.seats; ++s)
        if (dealer_->Committed(s))
            seats.push_back({{"seat", s}, {"revealed", dealer_->Revealed(s)}, {"lastLink", fair::Hex(dealer_->LastLink(s))}});
    if (dealer_->KeyClosed()) {
        j["keySeats"] = dealer_->KeySeats();
        j["key"] = fair::Hex(dealer_->Key());
    }
    j["rolls"] = dealer_->RollsDealt();
    if (seedRevealed_) j["seed"] = fair::Hex(dealer_->Seed());
    return j;
}

void Room::SendRoomLog(PeerId peer) {
    auto asked = std::find_if(logAsked_.begin(), logAsked_.end(), [&](const auto& p) { return p.first == peer; });
    // The limit is kept for each peer, so one asking often does not shut out the others.
    if (asked != logAsked_.end() && now_ - asked->second < times_.roomLogGap) {
        Refuse(peer, 0, "rate_limited", "The room's log was sent a moment ago.", nullptr);
        return;
    }
    std::vector<std::string> records;
    std::string why;
    if (!log_ || !log_->Records(records, why)) {
        out_.Log("Room " + code_ + ": its log cannot be read back (" + why + ")");
        Refuse(peer, 0, "unavailable", "The room's log cannot be read now.", nullptr);
        return;
    }
    // The time is noted only after the log was read, so a failed request may be repeated at once.
    if (asked == logAsked_.end()) logAsked_.emplace_back(peer, now_);
    else asked->second = now_;
    std::vector<nlohmann::json> events;
    events.reserve(records.size());
    for (const std::string& r : records)
        if (auto j = engine::ParseJson(r); j && j->is_object() && j->contains("e")) events.push_back(std::move((*j)["e"]));
    const std::string log = fair::ExportRoomLog(code_, settings_.seats, events);
    // The exported log is put in as it stands, not as a quoted string, so it has to be JSON text
    // already.
    out_.Send(peer, R"({"type":"room_log","room":")" + code_ + R"(","log":)" + log + "}");
}

// Zero unless a choice is pending, so a piece tested against this mask outside a choice is
// refused.
std::uint8_t Room::MovableNow() const {
    return awaitingChoose_ ? rules::Movable(state_, state_.turn, state_.face) : 0;
}

// Rolls and carries on as far as no choice is needed: with no movable piece the turn passes, a
// single one moves at once, and two or more leave the seat to choose. `by` says who acted ("seat",
// "bot" or "timer"), and `link` is null when no player's link came with the roll.
bool Room::DoRoll(int seat, const std::string& by, std::int64_t seq, const fair::Bytes32* link, std::string* why) {
    rules::State next = state_;
    // The dice deal the roll through the rules core (a restored room deals it again the same way,
    // and its event must come out as the log has it). A refused roll changes nothing.
    const fair::RollBy rollBy = fair::RollByFromName(by).value_or(fair::RollBy::Bot);
    const fair::Dealer::Dealt dealt = dealer_->Roll(next, rollBy, link);
    if (!dealt.why.empty()) {
        if (why) *why = dealt.why;
        if (replay_ && replayWhy_.empty()) replayWhy_ = "the dice refuse the roll of version " + std::to_string(version_ + 1) + ": " + dealt.why;
        return false;
    }
    const rules::RollResult roll = dealt.roll;
    const std::uint8_t movable = rules::Movable(next, seat, roll.face);
    const int count = rules::CountPieces(movable);
    RoomEvent e;
    e.kind = "rolled";
    e.seat = seat;
    e.face = roll.face;
    e.draws = dealt.draws;
    e.n = dealt.n;
    if (link) e.link = fair::Hex(*link);
    e.movable = Pieces(movable);
    e.by = by;
    // ChangeTurn also alters `next`, so the turn passes here only when nothing can move; otherwise
    // DoMove passes it.
    if (count == 0) e.next = rules::ChangeTurn(next);
    // Tells clients the time for the choice, which gets no turn event of its own.
    if (count >= 2 && TimerApplies(seat)) e.seconds = DecisionSeconds(seat);
    nlohmann::json priv = nlohmann::json::object();
    // Logged with the player's own intentions, so that Restore can tell which of them were already
    // answered.
    if (seq > 0) priv["seq"] = seq;
    if (!Emit(e, priv)) return false;
    state_ = next;
    // An act of the player's own breaks the run of timeouts; rolls by the timer or a bot do not.
    if (by == "seat") seats_[seat].timeouts = 0;
    // The lowest set bit is the piece: 0b0100 gives piece 2. The sequence number is 0 because the
    // roll's record already holds it.
    if (count == 1) return DoMove(seat, std::countr_zero(movable), by, 0);
    awaitingChoose_ = count >= 2;
    if (count == 0) {
        PrepareDecision(true);
    } else {
        // The same seat now chooses: its clock (or its bot's pause) starts again.
        turnDeadline_.reset();
        botAt_.reset();
        if (seats_[seat].bot || seats_[seat].held) botAt_ = now_ + times_.botDelay;
        else if (TimerApplies(seat)) turnDeadline_ = now_ + DecisionSeconds(seat);
    }
    return true;
}

// Moves the piece, ends the turn and, after the last move, ends the game. The piece must be one
// that MovableNow or the roll's own mask allows; it is not checked again here.
bool Room::DoMove(int seat, int piece, const std::string& by, std::int64_t seq) {
    rules::State next = state_;
    const rules::MoveResult move = rules::ApplyMove(next, seat, piece);
    const rules::FinishResult finish = rules::FinishTurn(next, seat);
    RoomEvent e;
    e.kind = "moved";
    e.seat = seat;
    e.piece = piece;
    e.from = move.from;
    e.to = move.to;
    for (int c = 0; c < move.capturedCount; ++c)
        e.captured.push_back({move.captured[c].seat, move.captured[c].piece, move.captured[c].from});
    e.by = by;
    // The rank goes into the event just when this move brought the moving seat one.
    if (finish.rankedSeat == seat) e.ranked = finish.rank;
    // The turn passes on the copy, before the event is made, so the event can name the next seat.
    if (!finish.gameOver) e.next = rules::ChangeTurn(next);
    nlohmann::json priv = nlohmann::json::object();
    if (seq > 0) priv["seq"] = seq;
    if (!Emit(e, priv)) return false;
    state_ = next;
    awaitingChoose_ = false;
    if (by == "seat") seats_[seat].timeouts = 0;
    if (!finish.gameOver) {
        PrepareDecision(true);
        return true;
    }
    RoomEvent over;
    over.kind = "game_over";
    // Winners come first in their finishing order, then the others by seat number: with winners 2,
    // 0 and 3 of four seats the order is 2, 0, 3, 1.
    for (int w = 0; w < state_.winnerCount; ++w) over.order.push_back(state_.winners[w]);
    for (int s = 0; s < state_.seats; ++s)
        if (!state_.IsWinner(s)) over.order.push_back(s);
    if (!Emit(over)) return false;
    order_ = over.order;
    // Set before the seed is revealed and before UpdateIdle, which starts the closing countdown
    // for a finished game.
    phase_ = Phase::Over;
    turnDeadline_.reset();
    botAt_.reset();
    // Now every player can check every roll.
    if (!RevealSeed()) return false;
    std::string line = "Room " + code_ + " game over:";
    for (int s : order_) line += " " + std::to_string(s);
    if (!replay_) out_.Log(line);
    UpdateIdle();
    return true;
}

// Bots and held seats act after a pause instead of on a clock. For a player the clock runs when
// the room has a timer, and also without one while the player is away, so that an absent seat
// cannot stall the game.
bool Room::TimerApplies(int seat) const {
    const Seat& s = seats_[seat];
    if (s.bot || s.held) return false;
    return settings_.timer > 0 || !s.present;
}

// A timer of 20 gives 20; with timer 0 it is the away time cut to whole seconds.
int Room::DecisionSeconds(int) const {
    return settings_.timer > 0 ? settings_.timer : static_cast<int>(times_.awaySeconds);
}

// Starts the wait for the seat to play: a pause for a bot, a clock for a player who has one, or
// neither. Both are cleared first, so a clock of the previous decision cannot fire into this one.
void Room::PrepareDecision(bool announce) {
    turnDeadline_.reset();
    botAt_.reset();
    // Until the key is closed there are no dice to roll, so no bot or clock may start; CloseKey
    // calls here again.
    if (phase_ != Phase::Playing || !dealer_->KeyClosed()) return;
    const int seat = state_.turn;
    const Seat& s = seats_[seat];
    if (s.bot || s.held) {
        botAt_ = now_ + times_.botDelay;
        return;
    }
    if (!TimerApplies(seat)) return;
    turnDeadline_ = now_ + DecisionSeconds(seat);
    // Announces the time for a roll. For a choice the rolled event has given it already.
    if (announce && !awaitingChoose_) {
        RoomEvent e;
        e.kind = "turn";
        e.seat = seat;
        e.seconds = DecisionSeconds(seat);
        Emit(e);
    }
}

// The piece the bot moves, for bot seats and timed-out players alike; a choice must be pending.
int Room::BotPiece(int seat) {
    const std::uint8_t movable = MovableNow();
    // In a replay the logged piece wins over a fresh calculation, so a log still restores when the
    // bot would now choose otherwise. DoMove's event is compared with the log all the same.
    if (const nlohmann::json* rec = NextRecord()) {
        const auto& e = (*rec)["e"];
        if (e.value("kind", "") == "moved" && e.contains("piece") && e["piece"].is_number_integer()) return e["piece"].get<int>();
    }
    if (rules::CountPieces(movable) == 1) return std::countr_zero(movable);
    // Seed plus version gives each decision a number of its own: seed 1000 at version 42 gives
    // 1042.
    return rules::LevelChoice(level_, state_, seat, state_.face, movable, botSeed_ + static_cast<std::uint64_t>(version_));
}

// Plays one decision a call, a roll or a choice. If the bot has more to do, DoRoll or DoMove sets
// the next pause.
bool Room::BotStep() {
    botAt_.reset();
    const int seat = state_.turn;
    if (!awaitingChoose_) return DoRoll(seat, "bot", 0);
    return DoMove(seat, BotPiece(seat), "bot", 0);
}

// Plays for a seat whose time ran out: the roll and any choice it leaves are settled in this one
// call. After enough timeouts with no act of the player in between, the bot holds the seat until
// its owner comes back.
bool Room::Timeout() {
    turnDeadline_.reset();
    const int seat = state_.turn;
    Seat& s = seats_[seat];
    RoomEvent e;
    e.kind = "timeout";
    e.seat = seat;
    e.count = s.timeouts + 1;
    if (!Emit(e)) return false;
    s.timeouts = e.count;
    const bool hold = s.timeouts >= kTimeoutsBeforeHold;
    // The bot plays the decision that ran out, and a choice its roll leaves.
    if (!awaitingChoose_) {
        // While the roll is settled the seat is not given a clock of its own for its choice.
        const bool was = s.held;
        // Makes TimerApplies false for the moment, so the rolled event promises no seconds for a
        // choice that is made right below. `was` must be put back on each way out.
        s.held = true;
        const bool ok = DoRoll(seat, "timer", 0);
        if (!ok) {
            s.held = was;
            return false;
        }
        // DoRoll may have passed the turn or ended the game, so the choice is made only if it is
        // still this seat's.
        if (awaitingChoose_ && state_.turn == seat && phase_ == Phase::Playing) {
            const bool moved = DoMove(seat, BotPiece(seat), "timer", 0);
            s.held = was;
            if (!moved) return false;
        } else {
            s.held = was;
        }
        // The seat rolls again: its own clock starts (unless the bot now holds it, below).
        if (!hold && phase_ == Phase::Playing && state_.turn == seat) PrepareDecision(true);
    } else if (!DoMove(seat, BotPiece(seat), "timer", 0)) {
        return false;
    }
    if (hold && !s.held) {
        RoomEvent h;
        h.kind = "bot_holds";
        h.seat = seat;
        if (!Emit(h)) return false;
        s.held = true;
        if (!replay_) out_.Log("Room " + code_ + ": the bot holds " + SeatWord(seat) + " after three timed-out turns");
        // Swaps the player's clock for the bot's pause if the seat is still to play.
        if (state_.turn == seat && phase_ == Phase::Playing) PrepareDecision(false);
    }
    return true;
}

// Hands a held seat back to its player with a clean count. If it is to play, the bot's pause gives
// way to the player's clock, where it has one.
bool Room::OwnerBack(int seat) {
    RoomEvent e;
    e.kind = "owner_back";
    e.seat = seat;
    if (!Emit(e)) return false;
    seats_[seat].held = false;
    seats_[seat].timeouts = 0;
    if (phase_ == Phase::Playing && state_.turn == seat) PrepareDecision(!awaitingChoose_);
    return true;
}

bool Room::SetPresent(int seat, bool present) {
    RoomEvent e;
    e.kind = present ? "present" : "away";
    e.seat = seat;
    if (!Emit(e)) return false;
    // Must be set before PrepareDecision, because TimerApplies reads it.
    seats_[seat].present = present;
    // The seat to play starts or stops playing on the clock.
    if (phase_ == Phase::Playing && state_.turn == seat && !seats_[seat].bot && !seats_[seat].held &&
        settings_.timer == 0) {
        if (present) {
            turnDeadline_.reset();
            RoomEvent t;
            t.kind = "turn";
            t.seat = seat;
            // Zero seconds tells clients that the clock has stopped.
            t.seconds = 0;
            Emit(t);
        } else {
            // Gives the absent player the away time. The event goes out if a roll is due; a
            // pending choice gets its clock without one.
            PrepareDecision(true);
            if (awaitingChoose_) turnDeadline_ = now_ + DecisionSeconds(seat);
        }
    }
    return true;
}

void Room::Close(const std::string& why) {
    // The game ends here: its seed goes out first, so that what was played can be checked.
    if (dealer_ && !broken_) RevealSeed();
    RoomEvent e;
    e.kind = "closed";
    e.why = why;
    // The result is not looked at: a room whose log failed cannot write this event but still has
    // to close, which the lines below do without the log.
    Emit(e);
    phase_ = Phase::Closed;
    turnDeadline_.reset();
    botAt_.reset();
    closeAt_.reset();
    keyAt_.reset();
    if (!replay_) out_.Log("Room " + code_ + " closed (" + why + ")");
}

int Room::Connected() const {
    int n = static_cast<int>(spectators_.size());
    for (const Seat& s : seats_) n += s.peer != 0;
    return n;
}

// Keeps the closing countdown right after anybody comes or goes. In the lobby or in play it runs
// while nobody is connected; a finished room closes even with people still in it.
void Room::UpdateIdle() {
    if (phase_ == Phase::Closed) return;
    if (phase_ == Phase::Over) {
        // A countdown already running is left alone, so repeated calls do not put the closing off.
        if (!closeAt_) closeAt_ = now_ + times_.idleClose;
        return;
    }
    if (Connected() == 0) {
        if (!closeAt_) closeAt_ = now_ + times_.idleClose;
    } else {
        closeAt_.reset();
    }
}

// The earliest of the four clocks, by which Tick is next due; nullopt when none is running.
std::optional<double> Room::Deadline() const {
    std::optional<double> d;
    for (const auto& t : {turnDeadline_, botAt_, closeAt_, keyAt_})
        if (t && (!d || *t < *d)) d = t;
    return d;
}

// Does at most one due thing a call. If a second clock is overdue as well, the next Tick takes it.
void Room::Tick(double now) {
    now_ = now;
    if (phase_ == Phase::Closed) return;
    // Looked at before `broken_`, so that a room whose log failed still goes away in time.
    if (closeAt_ && now >= *closeAt_) {
        Close(phase_ == Phase::Over ? "over" : "idle");
        return;
    }
    if (broken_) return;
    if (keyAt_ && now >= *keyAt_) CloseKey();
    else if (botAt_ && now >= *botAt_) BotStep();
    else if (turnDeadline_ && now >= *turnDeadline_) Timeout();
}

// ---- Restoring ----------------------------------------------------------------------------

bool Room::Restore(const std::vector<std::string>& texts, double now, std::string& why) {
    now_ = now;
    std::vector<nlohmann::json> records;
    // Each record's shape is checked before the first is replayed, so the loop below may take "e"
    // as an object.
    for (const auto& t : texts) {
        auto j = engine::ParseJson(t);
        if (!j || !j->is_object() || !j->contains("e") || !(*j)["e"].is_object()) {
            why = "record " + std::to_string(records.size() + 1) + " is not a room record";
            return false;
        }
        records.push_back(std::move(*j));
    }
    // The seed: revealed in the log once the game is over, else the one kept when the room opened
    // (whose commitment the replay then checks against the log's).
    restoredSeed_.reset();
    for (const auto& r : records)
        if (r["e"].value("kind", "") == "seed_revealed" && r["e"].contains("seed") && r["e"]["seed"].is_string()) {
            fair::Bytes32 seed{};
            if (fair::FromHex(r["e"]["seed"].get<std::string>(), seed)) restoredSeed_ = seed;
        }
    if (!restoredSeed_) {
        std::string seedWhy;
        restoredSeed_ = faces_->KeptSeed(seedWhy);
        if (!restoredSeed_) {
            why = "the room's dice seed is lost: " + seedWhy;
            return false;
        }
    }
    // While this is set, Emit checks events against these records and moves `replayAt_` on. One
    // pass of the loop can thus use up several records: a timeout also takes the rolled and moved
    // records that Timeout itself brings about.
    replay_ = &records;
    replayAt_ = 0;
    replayWhy_.clear();
    bool ok = true;
    while (ok && Replaying()) {
        const nlohmann::json& rec = records[replayAt_];
        const nlohmann::json& e = rec["e"];
        const nlohmann::json p = rec.value("p", nlohmann::json::object());
        const std::string kind = e.value("kind", "");
        std::string evWhy;
        auto ev = online::EventFromJson(e, evWhy);
        if (!ev) {
            why = "record " + std::to_string(replayAt_ + 1) + ": " + evWhy;
            ok = false;
            break;
        }
        const int seat = ev->seat;
        const bool seatOk = seat >= 0 && seat < state_.seats;
        const std::int64_t seq = p.value("seq", std::int64_t{0});
        // The first record has to open the room. Open takes the seed_committed record after it
        // too.
        if (replayAt_ == 0) {
            if (kind != "opened") { ok = false; break; }
            // The leading "0" makes an empty or non-numeric text read as 0, where std::stoull
            // would throw.
            if (p.contains("seed") && p["seed"].is_string()) botSeed_ = std::stoull("0" + p["seed"].get<std::string>());
            if (p.contains("create_key_sha256") && p["create_key_sha256"].is_string())
                createKeyHash_ = p["create_key_sha256"].get<std::string>();
            ok = Open(ev->settings, "", 0, now);
            continue;
        }
        // Each branch checks that its record can happen in the room as it now stands; one that
        // cannot ends in the last branch and fails the restore.
        if (kind == "seated" && seatOk && phase_ == Phase::Lobby) {
            ok = TakeSeat(seat, ev->name, p.value("secret_sha256", ""));
        } else if (kind == "vacated" && seatOk) {
            // Leaving is written out in Handle and has no step of its own, so this branch and the
            // one for "left" must change the seat as Handle does.
            ok = Emit(*ev);
            seats_[seat] = Seat{};
            dealer_->Withdraw(seat);
        } else if ((kind == "dice_committed" || kind == "dice_revealed") && seatOk) {
            fair::Bytes32 a{}, b{};
            std::string diceWhy;
            if (kind == "dice_committed")
                ok = fair::FromHex(ev->commitment, a) && fair::FromHex(ev->chainEnd, b) && DiceCommit(seat, a, b, diceWhy);
            else
                ok = fair::FromHex(ev->diceSecret, a) && DiceReveal(seat, a, diceWhy);
            if (!ok && replayWhy_.empty() && !diceWhy.empty()) replayWhy_ = "record " + std::to_string(replayAt_ + 1) + ": " + diceWhy;
        } else if (kind == "dice_key" && phase_ == Phase::Playing && !dealer_->KeyClosed()) {
            // Reached when the deadline closed the key. If the start or the last reveal did,
            // StartGame or DiceReveal has used this record up already.
            ok = CloseKey();
        } else if (kind == "seed_revealed") {
            // Reached when the room was closed before the game ended; after a finished game DoMove
            // takes this record.
            ok = RevealSeed();
        } else if (kind == "started" && phase_ == Phase::Lobby) {
            ok = StartGame(seq);
        } else if (kind == "rolled" && seatOk && phase_ == Phase::Playing && seat == state_.turn && !awaitingChoose_) {
            fair::Bytes32 link{};
            const bool linked = !ev->link.empty() && fair::FromHex(ev->link, link);
            ok = DoRoll(seat, ev->by, seq, linked ? &link : nullptr);
        } else if (kind == "moved" && seatOk && phase_ == Phase::Playing && seat == state_.turn && awaitingChoose_ &&
                   ((MovableNow() >> std::clamp(ev->piece, 0, 3)) & 1)) {
            // Real choices come here. The move after a roll with one movable piece is replayed
            // inside DoRoll.
            ok = DoMove(seat, ev->piece, ev->by, seq);
        } else if (kind == "timeout" && seatOk && phase_ == Phase::Playing && seat == state_.turn) {
            ok = Timeout();
        } else if (kind == "owner_back" && seatOk) {
            ok = OwnerBack(seat);
        } else if ((kind == "away" || kind == "present") && seatOk) {
            ok = SetPresent(seat, kind == "present");
        } else if (kind == "left" && seatOk) {
            ok = Emit(*ev);
            seats_[seat].bot = true;
            seats_[seat].held = false;
            if (phase_ == Phase::Playing && state_.turn == seat) PrepareDecision(false);
        } else if (kind == "emote" && seatOk) {
            ok = Emit(*ev);
        } else if (kind == "turn" && seatOk) {
            ok = Emit(*ev);  // a clock started or stopped by presence
        } else if (kind == "closed") {
            ok = Emit(*ev);
            phase_ = Phase::Closed;
        } else {
            ok = false;
        }
        // Lets Handle recognise an intention that was logged before the restart but whose answer
        // the client may not have received.
        if (ok && seq > 0 && seatOk) seats_[seat].lastSeq = std::max(seats_[seat].lastSeq, seq);
    }
    if (!ok && why.empty())
        why = replayWhy_.empty() ? "record " + std::to_string(replayAt_ + 1) + " does not follow from the ones before"
                                 : replayWhy_;
    // `replay_` points at the local `records` and must not outlive this call. From here on Emit
    // appends to the log and sends again.
    replay_ = nullptr;
    restoredSeed_.reset();
    if (!ok) return false;
    // A closed room needs neither presence nor clocks.
    if (phase_ == Phase::Closed) return true;
    // Nobody is connected to a restored room: seats the log shows present are away now. Their
    // acknowledgements after a restart answer the version they have.
    for (int s = 0; s < settings_.seats; ++s) {
        Seat& seat = seats_[s];
        // The replay is over, so these away events are new versions in the log. They also start
        // the away clock where the seat is to play.
        if (seat.taken && !seat.bot && seat.present && phase_ != Phase::Over) SetPresent(s, false);
    }
    // The clocks start again from now; a decision cut short by the restart (a bot's, or a roll whose
    // choice was not written) is taken up again.
    PrepareDecision(false);
    UpdateIdle();
    return true;
}

// ---- Messages -----------------------------------------------------------------------------

void Room::Send(PeerId peer, const nlohmann::json& j) const {
    // Peer 0 stands for nobody connected.
    if (peer) out_.Send(peer, j.dump());
}

// Given a seat and a sequence number, the refusal is kept as the answer to that number, and a
// resend gets the same one. With a null seat the number is not used up.
void Room::Refuse(PeerId peer, std::int64_t seq, const std::string& reason, const std::string& message, Seat* seat) {
    nlohmann::json j{{"type", "refused"}, {"reason", reason}, {"message", message}};
    if (seq > 0) j["seq"] = seq;
    std::string text = j.dump();
    if (seat && seq > 0) {
        seat->lastSeq = seq;
        seat->lastAnswer = text;
    }
    out_.Send(peer, text);
}

// Remembers the answer as Refuse does; the callers that are about to empty or release the seat
// pass null.
void Room::Ack(PeerId peer, std::int64_t seq, Seat* seat) {
    nlohmann::json j{{"type", "ack"}, {"seq", seq}, {"version", version_}};
    std::string text = j.dump();
    if (seat) {
        seat->lastSeq = seq;
        seat->lastAnswer = text;
    }
    out_.Send(peer, text);
}

Room::Seat* Room::SeatOf(PeerId peer, int* index) {
    // Free and disconnected seats have peer 0, so a peer of 0 must not match.
    for (int s = 0; s < rules::kMaxSeats; ++s)
        if (seats_[s].peer == peer && peer) {
            if (index) *index = s;
            return &seats_[s];
        }
    return nullptr;
}

// Brings a returning client up to date with just the events it missed, or with the whole state
// when those are no longer kept.
nlohmann::json Room::ResumeAnswer(const char* type, std::int64_t since, double now) const {
    nlohmann::json j{{"type", type}, {"room", code_}, {"version", version_}};
    // With versions 41 to 60 kept, a client at 40 can be served from 41 on, one at 39 cannot. A
    // version above the room's own also gets the state.
    const bool coversAll = !recent_.empty() && since >= recent_.front().first - 1 && since <= version_;
    if (since >= 0 && (since == version_ || coversAll)) {
        auto& events = j["events"] = nlohmann::json::array();
        for (const auto& [v, text] : recent_)
            if (v > since) events.push_back(nlohmann::json::parse(text));
    } else {
        j["state"] = StateJson(now);
    }
    // What the seat to play must do now, so that a client resumed by events knows it too.
    if (phase_ == Phase::Playing) {
        j["turn"] = state_.turn;
        j["awaiting"] = awaitingChoose_ ? "choose" : "roll";
        j["movable"] = Pieces(MovableNow());
    }
    return j;
}

nlohmann::json Room::StateJson(double now) const {
    // Indexed by the value of `phase_`, so the order must follow that of the Phase enum.
    static constexpr const char* kPhases[] = {"lobby", "playing", "over", "closed"};
    nlohmann::json j{{"phase", kPhases[static_cast<int>(phase_)]},
                     {"seats", settings_.seats},
                     {"bot", settings_.bot},
                     {"timer", settings_.timer},
                     {"spectators", settings_.spectators}};
    auto& players = j["players"] = nlohmann::json::array();
    for (int s = 0; s < settings_.seats; ++s) {
        const Seat& seat = seats_[s];
        players.push_back({{"seat", s},
                           {"name", seat.taken ? seat.name : ""},
                           {"bot", seat.bot},
                           {"away", seat.taken && !seat.bot && !seat.present},
                           {"held", seat.held}});
    }
    if (phase_ == Phase::Playing) {
        j["awaiting"] = awaitingChoose_ ? "choose" : "roll";
        j["movable"] = Pieces(MovableNow());
        // Rounds up so that a running clock does not show 0 early: 12.3 seconds left give 13, and
        // a deadline already past gives 0.
        if (turnDeadline_) j["seconds"] = std::max(0, static_cast<int>(*turnDeadline_ - now + 0.999));
    }
    j["order"] = order_;
    j["rules"] = rules::ToJson(state_);
    if (dealer_) j["dice"] = DiceJson();
    return j;
}

// The first switch answers messages that are not numbered intentions, such as joining,
// reconnecting and the dice exchange. What remains are a seated player's intentions, each numbered
// by `seq`: they pass the repeat checks, then the rules, and end in one Ack or Refuse that the
// seat remembers.
Room::Result Room::Handle(PeerId peer, const online::ClientMessage& m, double now) {
    now_ = now;
    Result result;
    if (phase_ == Phase::Closed) {
        Refuse(peer, m.seq, "no_such_room", "That room is closed.", nullptr);
        return result;
    }
    switch (m.type) {
        case ClientType::Ping: Send(peer, {{"type", "pong"}}); return result;
        case ClientType::Create:
            // The same create again (its client lost the answer): the host's seat, as a reconnect.
            if (!m.key.empty() && !createKeyHash_.empty() && SameSecret(Sha256Hex(m.key), createKeyHash_)) {
                // The key still fits after the host has left, but the seat is then free or the
                // bot's and is not handed back.
                if (!seats_[0].taken || seats_[0].bot) {
                    Refuse(peer, 0, "no_such_room", "The host has left that room.", nullptr);
                    return result;
                }
                Reseat(0, peer);
                nlohmann::json answer{{"type", "created"}, {"room", code_}, {"seat", 0}, {"secret", HostSecret(m.key)},
                                      {"version", version_}, {"state", StateJson(now)}, {"repeat", true}};
                Send(peer, answer);
                return result;
            }
            Refuse(peer, 0, "bad_message", "A room is created by the server.", nullptr);
            return result;
        case ClientType::Join: {
            if (phase_ != Phase::Lobby) {
                Refuse(peer, 0, "already_started", "That game has already started.", nullptr);
                return result;
            }
            int free = -1;
            for (int s = 0; s < settings_.seats && free < 0; ++s)
                if (!seats_[s].taken) free = s;
            if (free < 0) {
                Refuse(peer, 0, "room_full", "Every seat of that room is taken.", nullptr);
                return result;
            }
            // This answer is the one time the secret is told; the room keeps its hash alone.
            const std::string secret = RandomHex(16);
            if (!TakeSeat(free, m.name.empty() ? "Player " + std::to_string(free + 1) : m.name, Sha256Hex(secret))) {
                Refuse(peer, 0, "unavailable", "The room cannot take moves now.", nullptr);
                return result;
            }
            seats_[free].peer = peer;
            UpdateIdle();
            Send(peer, {{"type", "joined"}, {"room", code_}, {"seat", free}, {"secret", secret},
                        {"version", version_}, {"state", StateJson(now)}});
            return result;
        }
        case ClientType::Spectate: {
            if (!settings_.spectators) {
                Refuse(peer, 0, "no_spectators", "That room takes no spectators.", nullptr);
                return result;
            }
            // A peer already watching is not counted again and simply gets a fresh answer, even in
            // a full room.
            if (std::find(spectators_.begin(), spectators_.end(), peer) == spectators_.end()) {
                if (static_cast<int>(spectators_.size()) >= times_.spectatorsMost) {
                    Refuse(peer, 0, "room_full", "That room has as many spectators as it takes.", nullptr);
                    return result;
                }
                spectators_.push_back(peer);
            }
            UpdateIdle();
            if (m.version >= 0) {
                Send(peer, ResumeAnswer("spectating", m.version, now));
            } else {
                Send(peer, {{"type", "spectating"}, {"room", code_}, {"version", version_}, {"state", StateJson(now)}});
            }
            return result;
        }
        case ClientType::Reconnect: {
            const int s = m.seat;
            // The range check has to come first, as the other tests index the seats. An empty
            // hash, as on a seat given to a bot at the start, can never be reconnected to.
            if (s < 0 || s >= settings_.seats || !seats_[s].taken || seats_[s].secretHash.empty() ||
                !SameSecret(Sha256Hex(m.secret), seats_[s].secretHash)) {
                // Lets the caller tell a failed secret from other refusals.
                result.wrongSecret = true;
                Refuse(peer, 0, "bad_secret", "That is not the secret of that seat.", nullptr);
                return result;
            }
            Reseat(s, peer);
            // Built after Reseat, so that the present and owner_back events it may have logged are
            // in the answer.
            nlohmann::json answer = ResumeAnswer("resumed", m.version, now);
            answer["seat"] = s;
            Send(peer, answer);
            return result;
        }
        case ClientType::DiceCommit:
        case ClientType::DiceReveal: {
            int index = -1;
            Seat* seat = SeatOf(peer, &index);
            if (!seat) {
                Refuse(peer, 0, "not_seated", "Only a seat's player gives its dice.", nullptr);
                return result;
            }
            const bool commit = m.type == ClientType::DiceCommit;
            // Commitments end with the lobby and reveals begin after it, so no seat can commit
            // once another's secret is out.
            if (commit && phase_ != Phase::Lobby) {
                Refuse(peer, 0, "already_started", "The dice are committed to before the game starts.", nullptr);
                return result;
            }
            if (!commit && phase_ == Phase::Lobby) {
                Refuse(peer, 0, "not_started", "The dice are revealed once the game starts.", nullptr);
                return result;
            }
            if (broken_) {
                Refuse(peer, 0, "unavailable", "The room cannot take moves now.", nullptr);
                return result;
            }
            std::string why;
            const bool ok = commit ? DiceCommit(index, m.commitment, m.chainEnd, why) : DiceReveal(index, m.diceSecret, why);
            if (!ok && !why.empty()) {
                // Shown to the player in its own words; the text is the dice's, not the peer's.
                std::string sentence = why;
                // The cast is needed because toupper is undefined for a negative char.
                sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
                Refuse(peer, 0, commit ? "bad_commit" : "bad_reveal", sentence + ".", nullptr);
            } else if (!ok) {
                Refuse(peer, 0, "unavailable", "The room cannot take moves now.", nullptr);
            }
            // An accepted commitment or reveal gets no answer of its own: the seat sees the event
            // that Emit sent.
            return result;
        }
        case ClientType::RoomLog: {
            const bool watching = std::find(spectators_.begin(), spectators_.end(), peer) != spectators_.end();
            if (!SeatOf(peer) && !watching) {
                Refuse(peer, 0, "not_seated", "Only the room's players and spectators read its log.", nullptr);
                return result;
            }
            SendRoomLog(peer);
            return result;
        }
        default: break;
    }
    // Intentions.
    int index = -1;
    Seat* seat = SeatOf(peer, &index);
    if (!seat) {
        const bool watching = std::find(spectators_.begin(), spectators_.end(), peer) != spectators_.end();
        Refuse(peer, m.seq, watching ? "spectator" : "not_seated",
               watching ? "Spectators only watch." : "Take a seat first.", nullptr);
        return result;
    }
    // The same number again repeats the stored answer and does nothing else. If 7 was answered
    // last, 7 is a repeat, 6 is stale, and 8 or anything higher is new, gaps included.
    if (m.seq == seat->lastSeq && !seat->lastAnswer.empty()) {
        auto again = nlohmann::json::parse(seat->lastAnswer);
        again["repeat"] = true;
        Send(peer, again);
        return result;
    }
    if (m.seq == seat->lastSeq) {
        // Answered before a restart: the answer is the room as it stands.
        nlohmann::json again{{"type", "ack"}, {"seq", m.seq}, {"version", version_}, {"repeat", true}};
        Send(peer, again);
        return result;
    }
    if (m.seq < seat->lastSeq) {
        Refuse(peer, m.seq, "stale_seq", "That intention is older than the last one answered.", nullptr);
        return result;
    }
    if (broken_) {
        Refuse(peer, m.seq, "unavailable", "The room cannot take moves now.", seat);
        return result;
    }
    // An intention from the owner ends the bot's hold before it is judged, so the player's own
    // roll can count. It comes after the repeat checks, so a resent old message does not take the
    // seat back.
    if (seat->held && phase_ == Phase::Playing && !OwnerBack(index)) {
        Refuse(peer, m.seq, "unavailable", "The room cannot take moves now.", seat);
        return result;
    }
    // What Roll and Choose both need. It sends the refusal itself, so the caller just returns on
    // false.
    auto turnChecks = [&]() -> bool {
        if (phase_ == Phase::Lobby) {
            Refuse(peer, m.seq, "not_started", "The game has not started yet.", seat);
            return false;
        }
        if (phase_ == Phase::Over) {
            Refuse(peer, m.seq, "game_over", "The game is over.", seat);
            return false;
        }
        if (seat->bot) {
            Refuse(peer, m.seq, "not_your_turn", "The bot plays that seat now.", seat);
            return false;
        }
        if (state_.turn != index) {
            Refuse(peer, m.seq, "not_your_turn", "It is " + SeatWord(state_.turn) + "'s turn.", seat);
            return false;
        }
        return true;
    };
    bool ok = false;
    switch (m.type) {
        case ClientType::Start:
            if (index != 0) {
                Refuse(peer, m.seq, "not_host", "Only the host starts the game.", seat);
                return result;
            }
            if (phase_ != Phase::Lobby) {
                Refuse(peer, m.seq, "already_started", "The game has already started.", seat);
                return result;
            }
            ok = StartGame(m.seq);
            break;
        case ClientType::Roll:
            if (!turnChecks()) return result;
            if (awaitingChoose_) {
                Refuse(peer, m.seq, "must_choose", "Choose a piece to move first.", seat);
                return result;
            }
            if (!dealer_->KeyClosed()) {
                Refuse(peer, m.seq, "dice_not_ready", "The dice wait for every seat's reveal.", seat);
                return result;
            }
            {
                std::string why;
                ok = DoRoll(index, "seat", m.seq, m.hasLink ? &m.link : nullptr, &why);
                // With a reason the dice refused the link; without one the log failed, which the
                // common end below answers.
                if (!ok && !why.empty()) {
                    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
                    Refuse(peer, m.seq, "bad_link", why + ".", seat);
                    return result;
                }
            }
            break;
        case ClientType::Choose:
            if (!turnChecks()) return result;
            if (!awaitingChoose_) {
                Refuse(peer, m.seq, "must_roll", "Roll the die first.", seat);
                return result;
            }
            if (!((MovableNow() >> m.piece) & 1)) {
                Refuse(peer, m.seq, "not_movable", "That piece cannot move with a " + std::to_string(state_.face) + ".", seat);
                return result;
            }
            ok = DoMove(index, m.piece, "seat", m.seq);
            break;
        case ClientType::Emote: {
            // Measured from the last emote that was logged; refused ones do not lengthen the wait.
            if (now - seat->lastEmote < times_.emoteGap) {
                Refuse(peer, m.seq, "emote_too_soon", "One emote every two seconds.", seat);
                return result;
            }
            RoomEvent e;
            e.kind = "emote";
            e.seat = index;
            e.emote = m.emote;
            ok = Emit(e, {{"seq", m.seq}});
            if (ok) seat->lastEmote = now;
            break;
        }
        // In the lobby the seat becomes free for someone else, during play the bot takes it over,
        // and afterwards the player is merely let go without an event.
        case ClientType::Leave: {
            RoomEvent e;
            e.seat = index;
            if (phase_ == Phase::Lobby) {
                e.kind = "vacated";
                ok = Emit(e, {{"seq", m.seq}});
                if (ok) {
                    // Answered before the seat is emptied; there is no use in remembering the
                    // answer in a seat about to be cleared.
                    Ack(peer, m.seq, nullptr);
                    *seat = Seat{};
                    dealer_->Withdraw(index);
                    // Without its host nobody could start the game, so the room closes.
                    if (index == 0) Close("host_left");
                    UpdateIdle();
                    return result;
                }
            } else if (phase_ == Phase::Playing) {
                e.kind = "left";
                ok = Emit(e, {{"seq", m.seq}});
                if (ok) {
                    Ack(peer, m.seq, nullptr);
                    seat->bot = true;
                    seat->held = false;
                    seat->peer = 0;
                    out_.Log("Room " + code_ + ": " + SeatWord(index) + " left; the bot plays it");
                    // Starts the bot's pause at once if the leaving seat was to play.
                    if (state_.turn == index) PrepareDecision(false);
                    UpdateIdle();
                    return result;
                }
            } else {
                Ack(peer, m.seq, nullptr);
                seat->peer = 0;
                UpdateIdle();
                return result;
            }
            break;
        }
        default: break;
    }
    if (ok) Ack(peer, m.seq, seat);
    else Refuse(peer, m.seq, "unavailable", "The room cannot take moves now.", seat);
    return result;
}

// Binds a seat to a new connection once the caller has proved its right to it.
void Room::Reseat(int s, PeerId peer) {
    Seat& seat = seats_[s];
    // An older connection of the seat is told and dropped; the same peer asking again is left
    // connected.
    if (seat.peer && seat.peer != peer) {
        out_.Send(seat.peer, nlohmann::json{{"type", "error"}, {"reason", "replaced"},
                                            {"message", "This seat connected again elsewhere."}}
                                 .dump());
        out_.Drop(seat.peer);
    }
    // Nobody is bound while the events below go out: the returning peer gets them with its answer
    // and would otherwise see them twice.
    seat.peer = 0;
    if (!seat.present && phase_ != Phase::Over) SetPresent(s, true);
    if (seat.held && phase_ == Phase::Playing) OwnerBack(s);
    seat.peer = peer;
    UpdateIdle();
}

void Room::Disconnected(PeerId peer, double now) {
    now_ = now;
    std::erase(spectators_, peer);
    int index = -1;
    // A connection that Reseat has replaced matches no seat any more, so its late disconnect does
    // not mark the player away.
    if (Seat* seat = SeatOf(peer, &index)) {
        // Cleared first, so that the away event is not sent to a peer that has gone.
        seat->peer = 0;
        if (seat->present && !seat->bot && (phase_ == Phase::Lobby || phase_ == Phase::Playing)) SetPresent(index, false);
    }
    UpdateIdle();
}

}  // namespace ludo::server
