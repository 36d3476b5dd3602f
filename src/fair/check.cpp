/*
 * Replays a room's log event by event and stops at the first thing that does not fit. The server's
 * seed is looked up in the whole log first. Then commitments and reveals fill a table of seats,
 * the key event closes that table, and each roll is drawn again from the seed, the key and any
 * chain link and played on one shared game state. A fault is written into the result and passed up
 * as false; oddities that do not fail the log become notes.
 */
#include "fair/check.hpp"

#include <bit>

#include "rules/house_rules.hpp"

namespace ludo::fair {

namespace {

std::string SeatName(int seat) { return "seat " + std::to_string(seat); }

// Serves a single run: flags and game state carry on from event to event and are not reset. The
// log is held by reference and must outlive it.
class Checker {
public:
    // The game is replayed under the log's house rules, from its first position on.
    Checker(const RoomLog& log, const rules::Board& board)
        : log_(log), state_(rules::NewGame(board, log.seats, log.rules)) {}

    CheckResult Run() {
        if (!(log_.rules == rules::Options{}))
            result_.notes.push_back("the game was played with the house rules " + rules::RulesName(log_.rules));
        if (!FindSeed()) return result_;
        // Lies below the lowest version the log reader accepts, so a first event with version 0
        // passes. Gaps are allowed: 3 then 5 is fine, 5 then 5 is not.
        std::int64_t lastV = -1;
        for (size_t i = 0; i < log_.events.size(); ++i) {
            const LogEvent& e = log_.events[i];
            if (e.v <= lastV) {
                Fail(i, "it comes after version " + std::to_string(lastV) + ": the events are out of order");
                return result_;
            }
            lastV = e.v;
            if (!Step(i)) return result_;
        }
        if (!keyClosed_ && result_.rolls == 0) result_.notes.push_back("the game rolled no dice");
        result_.ok = true;
        return result_;
    }

private:
    // Returns false so that a step can record its fault and stop the run in one statement.
    // failedRoll stays at -1, which makes Summary blame the log and not a roll.
    bool Fail(size_t i, const std::string& why) {
        const LogEvent& e = log_.events[i];
        result_.why = "event " + std::to_string(i) + " (version " + std::to_string(e.v) + ", " + e.type + "): " + why;
        return false;
    }
    bool FailRoll(const LogEvent& e, const std::string& why) {
        result_.failedRoll = e.n;
        result_.why = SeatName(e.seat) + ": " + why;
        return false;
    }

    // The seed is revealed at the end, but every face depends on it: found (and checked against
    // the commitment made before anyone gave anything) first.
    bool FindSeed() {
        // The scan runs to the end even when both events are found, so a second commitment or seed
        // is caught wherever it stands.
        const LogEvent* commitment = nullptr;
        const LogEvent* seed = nullptr;
        for (const LogEvent& e : log_.events) {
            if (e.kind == EventKind::SeedCommit) {
                if (commitment) return Whole("the server committed to a seed twice");
                commitment = &e;
            } else if (e.kind == EventKind::Seed) {
                if (seed) return Whole("the server revealed a seed twice");
                seed = &e;
            }
        }
        if (!commitment) return Whole("the server's seed commitment is missing");
        if (!seed) return Whole("the server has not revealed its seed yet (it does at the end of the game)");
        if (SeedCommitment(seed->seed) != commitment->commitment)
            return Whole("the revealed seed does not match the server's seed commitment");
        seed_ = seed->seed;
        return true;
    }
    bool Whole(const std::string& why) {
        result_.why = why;
        return false;
    }

    bool Step(size_t i) {
        const LogEvent& e = log_.events[i];
        switch (e.kind) {
            case EventKind::SeedCommit:
                // FindSeed has already seen this event; the flag records that the replay has
                // reached it, so that a commit or key standing earlier in the log is refused.
                seedCommitted_ = true;
                return true;
            case EventKind::Commit:
                if (!seedCommitted_) return Fail(i, "a seat committed before the server's seed commitment");
                if (keyClosed_) return Fail(i, SeatName(e.seat) + " committed after the dice key was fixed");
                if (seats_[e.seat].committed) return Fail(i, SeatName(e.seat) + " committed twice");
                seats_[e.seat].committed = true;
                seats_[e.seat].commitment = e.commitment;
                // The chain's end counts as the last link until the seat's first linked roll,
                // whose link must follow it.
                seats_[e.seat].lastLink = e.chainEnd;
                return true;
            case EventKind::Reveal:
                if (keyClosed_) return Fail(i, SeatName(e.seat) + " revealed after the dice key was fixed");
                if (!seats_[e.seat].committed) return Fail(i, SeatName(e.seat) + " revealed without a commitment");
                if (seats_[e.seat].revealed) return Fail(i, SeatName(e.seat) + " revealed twice");
                if (ClientCommitment(log_.room, e.seat, e.secret) != seats_[e.seat].commitment)
                    return Fail(i, SeatName(e.seat) + "'s revealed secret does not match its commitment");
                seats_[e.seat].revealed = true;
                seats_[e.seat].secret = e.secret;
                return true;
            case EventKind::Key: return Key(i);
            case EventKind::Roll: return Roll(i);
            case EventKind::Move:
                // Roll looks ahead and plays its move at once, so a move event has only to be the
                // one the latest roll took. A second move after the same roll does not match and
                // fails.
                if (!consumed_.empty() && consumed_.back() == i) return true;
                return Fail(i, SeatName(e.seat) + " moves piece " + std::to_string(e.piece) + " with no roll to move it");
            case EventKind::GameOver: return GameOver(i);
            case EventKind::Vacate:
                // A seat given up in the lobby: whoever takes it next commits afresh.
                if (keyClosed_) return Fail(i, SeatName(e.seat) + " was given up after the dice key was fixed");
                if (seats_[e.seat].revealed) return Fail(i, SeatName(e.seat) + " was given up after it revealed");
                // With committed left set, the next commit at this seat would be refused as a
                // second one.
                seats_[e.seat] = {};
                return true;
            case EventKind::Seed:
            case EventKind::Other: return true;
        }
        return true;
    }

    bool Key(size_t i) {
        const LogEvent& e = log_.events[i];
        if (!seedCommitted_) return Fail(i, "the dice key came before the server's seed commitment");
        if (keyClosed_) return Fail(i, "the dice key was fixed twice");
        // Built in rising seat order, which the log reader also demands of the event, so the lists
        // can be compared directly. With seats 0 and 2 revealed and seat 1 only committed, the
        // event must list 0, 2, and seat 1 earns a note.
        std::vector<int> revealed;
        std::vector<Reveal> reveals;
        for (int s = 0; s < log_.seats; ++s) {
            if (seats_[s].revealed) {
                revealed.push_back(s);
                reveals.push_back({s, seats_[s].secret});
            } else if (seats_[s].committed) {
                result_.notes.push_back(SeatName(s) + " withheld its reveal and was left out of the dice key");
            }
        }
        if (e.seats != revealed) return Fail(i, "the dice key's seats are not the seats that revealed");
        if (CombinedKey(reveals) != e.key)
            return Fail(i, "the dice key is not the combined key of the revealed secrets");
        key_ = e.key;
        keyClosed_ = true;
        return true;
    }

    // The roll's move: the next move event before the next roll, if any.
    const LogEvent* MoveOf(size_t i, size_t& at) const {
        for (size_t j = i + 1; j < log_.events.size(); ++j) {
            if (log_.events[j].kind == EventKind::Roll) return nullptr;
            if (log_.events[j].kind == EventKind::Move) {
                at = j;
                return &log_.events[j];
            }
        }
        return nullptr;
    }

    bool Roll(size_t i) {
        const LogEvent& e = log_.events[i];
        if (!keyClosed_) return Fail(i, "a roll before the dice key was fixed");
        // rolls counts the rolls accepted so far, so numbering starts at 0 without gaps: after
        // three good rolls the next must carry 3, and a 4 reports that roll 3 was due.
        if (e.n != static_cast<std::uint32_t>(result_.rolls)) {
            result_.failedRoll = e.n;
            result_.why = "roll " + std::to_string(result_.rolls) +
                          " was due: a roll is missing or the rolls are out of order";
            return false;
        }
        if (over_) return FailRoll(e, "the game was over before this roll");
        if (e.seat != state_.turn)
            return FailRoll(e, "it was " + SeatName(state_.turn) + "'s turn");
        Seat& me = seats_[e.seat];
        const Bytes32* link = nullptr;
        if (e.by == RollBy::Seat && !me.committed) {
            if (e.hasLink) return FailRoll(e, "a chain link from a seat that committed to no chain");
            if (!me.unchained) {
                me.unchained = true;
                result_.notes.push_back(SeatName(e.seat) + " committed to no hash chain: its rolls carry no link");
            }
        } else if (e.by == RollBy::Seat) {
            if (!e.hasLink) return FailRoll(e, "the player's chain link is missing");
            if (!Follows(e.link, me.lastLink)) return FailRoll(e, "the chain link does not follow the seat's last link");
            link = &e.link;
        } else if (e.hasLink) {
            return FailRoll(e, std::string("a roll by the ") + (e.by == RollBy::Bot ? "bot" : "timer") +
                                   " carries a chain link");
        }

        size_t moveAt = 0;
        const LogEvent* move = MoveOf(i, moveAt);
        std::string choiceFault;
        FaceStream stream(seed_, key_, e.n, link);
        // PlayRoll advances state_, so each roll is judged from the position the earlier ones
        // left. The callback has to answer with a piece and cannot report a fault itself, so it
        // leaves the text in choiceFault for later.
        const rules::RollRecord r = rules::PlayRoll(
            state_, stream, [&](const rules::State&, int, int face, std::uint8_t movable) {
                if (!move) {
                    choiceFault = "two or more pieces could move, and the log moves none";
                } else if (!((movable >> move->piece) & 1)) {
                    choiceFault = "piece " + std::to_string(move->piece) + " may not move with a " + std::to_string(face);
                } else {
                    return move->piece;
                }
                // After a fault a movable piece is still needed to finish the roll; this takes the
                // lowest, so a mask of 0110 gives piece 1. The fault then fails the roll below.
                return std::countr_zero(movable);
            });
        // A drawn of 0 means the log gave no draws. The dice are compared before the choice,
        // because a wrong face also changes which pieces may move and would put the blame on the
        // move.
        if (e.drawn != 0 && e.drawn != r.roll.drawn)
            return FailRoll(e, "the log says " + std::to_string(e.drawn) + " was drawn, the dice draw " +
                                   std::to_string(r.roll.drawn));
        if (e.face != r.roll.face)
            return FailRoll(e, "the log says " + std::to_string(e.face) + ", the dice give " +
                                   std::to_string(r.roll.face));
        if (!choiceFault.empty()) return FailRoll(e, choiceFault);
        if (move) {
            if (move->seat != e.seat) return FailRoll(e, "the move after it is " + SeatName(move->seat) + "'s");
            // These two catch a logged move that disagrees with the replay where the callback had
            // no say.
            if (r.piece < 0) return FailRoll(e, "no piece could move, and the log moves piece " + std::to_string(move->piece));
            if (r.piece != move->piece)
                return FailRoll(e, "only piece " + std::to_string(r.piece) + " could move, and the log moves piece " +
                                       std::to_string(move->piece));
            consumed_.push_back(moveAt);
        }
        // Only a linked roll moves the chain on. After a bot or timer roll, the seat's next link
        // must still follow the last one it gave.
        if (link) me.lastLink = *link;
        if (!link) ++result_.unlinked;
        ++result_.drawn[static_cast<size_t>(r.roll.drawn - 1)];
        ++result_.rolls;
        over_ = r.finish.gameOver;
        return true;
    }

    bool GameOver(size_t i) {
        const LogEvent& e = log_.events[i];
        if (!over_) return Fail(i, "the replayed game is not over");
        // Winners come first, as the state lists them, then the other seats by number: with four
        // seats and winners 2 and 0 the list must be 2, 0, 1, 3.
        std::vector<int> order(state_.winners.begin(), state_.winners.begin() + state_.winnerCount);
        for (int s = 0; s < log_.seats; ++s)
            if (!state_.IsWinner(s)) order.push_back(s);
        if (e.seats != order) return Fail(i, "the finishing order is not the replayed game's");
        return true;
    }

    // What the replay knows of a seat so far. commitment and lastLink count only once committed is
    // set, secret only once revealed is.
    struct Seat {
        bool committed = false, revealed = false, unchained = false;
        Bytes32 commitment{}, lastLink{}, secret{};
    };
    const RoomLog& log_;
    rules::State state_;
    CheckResult result_;
    std::array<Seat, rules::kMaxSeats> seats_{};
    bool seedCommitted_ = false, keyClosed_ = false, over_ = false;
    Bytes32 seed_{}, key_{};
    // Positions of the move events already played by their roll; Step consults only the last.
    std::vector<size_t> consumed_;
};

}  // namespace

// Roll numbers start at 0, so only a negative failedRoll means that no single roll is to blame.
std::string CheckResult::Summary() const {
    if (ok) return "All " + std::to_string(rolls) + " rolls check out";
    if (failedRoll >= 0) return "Roll " + std::to_string(failedRoll) + " does not check out: " + why;
    return "The log does not check out: " + why;
}

CheckResult CheckRoomLog(const RoomLog& log, const rules::Board& board) {
    std::string why;
    CheckResult r;
    if (!CryptoAvailable(&why)) {
        r.why = why;
    } else {
        r = Checker(log, board).Run();
    }
    // Set last, since the assignment above replaces the whole result and the Checker does not fill
    // in the room.
    r.room = log.room;
    return r;
}

}  // namespace ludo::fair
