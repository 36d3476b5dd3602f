// The room on the rules core, through a fake transport: which intentions are taken, repeats,
// timers, resuming, closing, and rebuilding a room from its log.
#include "server/room.hpp"

#include "room_fixture.hpp"

namespace ludo::server::testing {
namespace {

// How far the room is brought before the intention under test is sent. Lobby has the host, a guest
// and a spectator in but no game, ToRoll follows the host's start, and ToChoose follows the host's
// first roll as well.
enum class Situation { Lobby, ToRoll, ToChoose };

// One row of the table: `from` sends `message` in the given situation. The sequence number is left
// out because the loop sets the same one for each row.
struct Case {
    const char* name;
    Situation situation;
    PeerId from;
    nlohmann::json message;  // seq filled in
    const char* expect;      // "ack", or the refusal's reason
};

// Each row gets a room of its own, so a row cannot depend on what an earlier one did. An accepted
// intention must raise the room's version; a refused one must leave both version and state as they
// were.
TEST_F(RoomTest, EachIntentionIsTakenOnlyWhereTheRulesAllowIt) {
    const std::vector<Case> cases = {
        {"roll before the start", Situation::Lobby, kHost, {{"type", "roll"}}, "not_started"},
        {"start by a guest", Situation::Lobby, kGuest, {{"type", "start"}}, "not_host"},
        {"start by the host", Situation::Lobby, kHost, {{"type", "start"}}, "ack"},
        {"emote in the lobby", Situation::Lobby, kGuest, {{"type", "emote"}, {"emote", "wow"}}, "ack"},
        {"start twice", Situation::ToRoll, kHost, {{"type", "start"}}, "already_started"},
        {"roll in turn", Situation::ToRoll, kHost, {{"type", "roll"}}, "ack"},
        {"roll out of turn", Situation::ToRoll, kGuest, {{"type", "roll"}}, "not_your_turn"},
        {"choose before rolling", Situation::ToRoll, kHost, {{"type", "choose"}, {"piece", 0}}, "must_roll"},
        {"roll again before choosing", Situation::ToChoose, kHost, {{"type", "roll"}}, "must_choose"},
        {"choose a movable piece", Situation::ToChoose, kHost, {{"type", "choose"}, {"piece", 2}}, "ack"},
        {"choose out of turn", Situation::ToChoose, kGuest, {{"type", "choose"}, {"piece", 0}}, "not_your_turn"},
        {"a spectator rolls", Situation::ToRoll, kWatcher, {{"type", "roll"}}, "spectator"},
        {"a stranger rolls", Situation::ToRoll, kThird, {{"type", "roll"}}, "not_seated"},
        {"leave in a game", Situation::ToRoll, kGuest, {{"type", "leave"}}, "ack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = FakeOut{};
        // The new room numbers its events from 1, and MemoryLog::Append expects the version to be
        // one more than the records held. Records left from the previous row would fail that
        // check.
        records.clear();
        Make(2);
        Join(kGuest);
        Send(kWatcher, {{"type", "spectate"}, {"room", "K7MX2P"}});
        if (c.situation != Situation::Lobby) Send(kHost, Intent("start", 1));
        if (c.situation == Situation::ToChoose) {
            Send(kHost, Intent("roll", 2));  // all at home: the roll is a six, every piece may leave
            // The choose rows rely on this: with four movable pieces, choosing piece 2 is legal
            // for the host, so a refusal there can come only from whose turn it is.
            ASSERT_EQ(Events(kHost, "rolled").back()["movable"].size(), 4u);
        }
        const auto before = room->version();
        const auto state = room->state();
        nlohmann::json m = c.message;
        // The host has used at most 1 and 2 by now, so 10 is fresh for each sender and no row is
        // answered as a repeat or as stale.
        m["seq"] = 10;
        Send(c.from, m);
        const nlohmann::json answer = Last(c.from);
        // The cast to std::string makes this compare the text; two `const char*` would be compared
        // by address.
        if (std::string(c.expect) == "ack") {
            EXPECT_EQ(answer["type"], "ack") << answer.dump();
            EXPECT_GT(room->version(), before);
        } else {
            EXPECT_EQ(answer["type"], "refused") << answer.dump();
            EXPECT_EQ(answer["reason"], c.expect);
            EXPECT_FALSE(answer["message"].get<std::string>().empty());
            EXPECT_EQ(answer["seq"], 10);
            // A refusal writes no event, so the version must stand still; the next check covers
            // the state itself.
            EXPECT_EQ(room->version(), before);
            EXPECT_EQ(room->state(), state);
        }
    }
}

TEST_F(RoomTest, SetUpIsRefusedWithItsReason) {
    // Two seats, no turn timer and no spectators: the guest's join fills the room, so the third
    // peer can neither sit nor watch.
    Make(2, 0, false);
    Join(kGuest);
    Send(kThird, {{"type", "join"}, {"room", "K7MX2P"}});
    EXPECT_EQ(Last(kThird)["reason"], "room_full");
    Send(kThird, {{"type", "spectate"}, {"room", "K7MX2P"}});
    EXPECT_EQ(Last(kThird)["reason"], "no_spectators");
    // The secret is a real one, but it belongs to seat 0 while the message claims seat 1. A secret
    // must match the seat it is sent for.
    auto r = Send(kThird, {{"type", "reconnect"}, {"room", "K7MX2P"}, {"seat", 1}, {"secret", secrets[kHost]}, {"version", 0}});
    EXPECT_EQ(Last(kThird)["reason"], "bad_secret");
    // The result carries the wrong secret as a flag of its own, beside the refusal sent to the
    // peer, so the caller of Handle can see it too.
    EXPECT_TRUE(r.wrongSecret);
    Send(kHost, Intent("start", 1));
    // The same join was answered "room_full" before the start. The room is still full, so this
    // shows that a started game is the reason given first.
    Send(kThird, {{"type", "join"}, {"room", "K7MX2P"}});
    EXPECT_EQ(Last(kThird)["reason"], "already_started");
    // No secret reaches the operator's log or another seat.
    for (const auto& line : out.lines) EXPECT_EQ(line.find(secrets[kHost]), std::string::npos) << line;
    for (const auto& m : out.sent[kGuest]) EXPECT_EQ(m.dump().find(secrets[kHost]), std::string::npos);
}

TEST_F(RoomTest, ACreateSentAgainWithItsKeyIsAnsweredWithTheSameRoomAndSeat) {
    // It must be set before Make, which passes it to Room::Open.
    createKey = "0123456789abcdef0123456789abcdef";
    Make(2);
    const nlohmann::json first = Last(kHost);
    // The answer was lost with the host's connection; its client sends the same create again.
    room->Disconnected(kHost, now);
    // Counted after the disconnection, so what that logged is already included and the repeated
    // create may add just one record.
    const std::size_t kept = records.size();
    // A number none of the fixture's peers has: the client returns on a new connection.
    constexpr PeerId kAgain = 7;
    const nlohmann::json create{{"type", "create"}, {"seats", 2}, {"key", createKey}};
    Send(kAgain, create);
    const nlohmann::json again = Last(kAgain);
    ASSERT_EQ(again["type"], "created") << again.dump();
    EXPECT_EQ(again["room"], first["room"]);
    EXPECT_EQ(again["seat"], 0);
    EXPECT_EQ(again["secret"], first["secret"]);
    EXPECT_EQ(again["repeat"], true);
    // Nothing was opened or seated a second time: the host is only back.
    ASSERT_EQ(records.size(), kept + 1);
    EXPECT_EQ(nlohmann::json::parse(records.back())["e"]["kind"], "present");
    // The seat is the new connection's.
    Join(kGuest);
    // A guest's start is refused with "not_host", so an ack here proves that the new connection
    // holds the host's seat.
    Send(kAgain, Intent("start", 1));
    EXPECT_EQ(Last(kAgain)["type"], "ack") << Last(kAgain).dump();
    // Another key is not the host's create; nor is the key given to the room restored from its log.
    Send(kThird, {{"type", "create"}, {"seats", 2}, {"key", "fedcba9876543210fedcba9876543210"}});
    EXPECT_EQ(Last(kThird)["reason"], "bad_message");
    EXPECT_EQ(Last(kThird)["message"], "A room is created by the server.");
    // The key must not stand in the log as plain text, yet the room restored below from these
    // records still recognises it and gives back the same secret.
    for (const auto& r : records) EXPECT_EQ(r.find(createKey), std::string::npos) << r;
    // The restored room appends to this copy. It has to hold the whole log, since MemoryLog checks
    // each new version against the number of records, and the first room's records stay untouched.
    std::vector<std::string> copy = records;
    FakeOut out2;
    Room restored("K7MX2P", Times(), out2, std::make_unique<MemoryLog>(&copy), std::make_unique<FixedFaces>(seedFirst));
    std::string why;
    ASSERT_TRUE(restored.Restore(records, now, why)) << why;
    std::string reason;
    auto m = online::ReadClientMessage(create.dump(), reason, why);
    ASSERT_TRUE(m) << why;
    // The fixture's Send speaks to `room`, so the message is read and handed to the restored room
    // directly.
    restored.Handle(kThird, *m, now);
    ASSERT_FALSE(out2.sent[kThird].empty());
    EXPECT_EQ(out2.sent[kThird].back()["type"], "created");
    EXPECT_EQ(out2.sent[kThird].back()["secret"], first["secret"]);
}

// The latest sequence number of a seat, sent again, gets its earlier answer marked as a repeat,
// and an older number is stale. A client that lost an answer can therefore resend without rolling
// twice.
TEST_F(RoomTest, ARepeatedSequenceNumberIsAnsweredNotAppliedTwice) {
    Make(2);
    Join(kGuest);
    Send(kHost, Intent("start", 1));
    Send(kHost, Intent("roll", 2));
    const auto version = room->version();
    // Kept beside the version so that a second throw of the dice would show by itself.
    const auto rolls = Events(kHost, "rolled").size();
    Send(kHost, Intent("roll", 2));
    EXPECT_EQ(Last(kHost)["type"], "ack");
    EXPECT_EQ(Last(kHost)["repeat"], true);
    EXPECT_EQ(Last(kHost)["version"], version);
    EXPECT_EQ(room->version(), version);
    EXPECT_EQ(Events(kHost, "rolled").size(), rolls);
    // Number 2 is the last one handled, so 1 is behind it and is refused rather than answered as a
    // repeat.
    Send(kHost, Intent("roll", 1));
    EXPECT_EQ(Last(kHost)["reason"], "stale_seq");
    // A refused intention repeated is refused again, the same way.
    Send(kHost, Intent("roll", 3));
    EXPECT_EQ(Last(kHost)["reason"], "must_choose");
    Send(kHost, Intent("roll", 3));
    EXPECT_EQ(Last(kHost)["reason"], "must_choose");
    EXPECT_EQ(Last(kHost)["repeat"], true);
}

// The test's clock moves only on the host's turns, so the timeouts counted are the host's. It goes
// through three stages: the timer plays for the host, the bot holds the seat, and the host's own
// roll ends the hold.
TEST_F(RoomTest, TheTimerPlaysATurnThenHoldsTheSeatUntilItsOwnerComesBack) {
    Make(2, 15);
    Join(kGuest);
    Send(kHost, Intent("start", 1));
    ASSERT_EQ(Events(kGuest, "turn").back()["seconds"], 15);
    ASSERT_EQ(room->state().turn, 0);
    // The host walks away from three decisions: the bot plays each, then holds the seat.
    int timeouts = 0;
    for (int step = 0; step < 200 && Events(kGuest, "bot_holds").empty(); ++step) {
        if (room->state().turn == 0) {
            // Just past the 15 seconds of the turn timer, so each pass lets one decision of the
            // host run out.
            Advance(15.01);
            timeouts = static_cast<int>(Events(kGuest, "timeout").size());
        } else {
            // The guest plays its own turns at once.
            const auto& st = room->StateJson(now);
            // The guest's numbers must keep rising through the test: this loop stays below 300,
            // the next starts at 500, and the last adds the room's version to 900.
            if (st["awaiting"] == "roll") Send(kGuest, Intent("roll", 100 + step));
            else Send(kGuest, Intent("choose", 100 + step, st["movable"][0].get<int>()));
        }
    }
    ASSERT_FALSE(Events(kGuest, "bot_holds").empty());
    EXPECT_EQ(timeouts, kTimeoutsBeforeHold);
    const auto timeout = Events(kGuest, "timeout");
    EXPECT_EQ(timeout.back()["count"], kTimeoutsBeforeHold);
    bool timerRoll = false;
    // A roll made on timeout is marked "timer"; one made while the seat is held is marked "bot",
    // and the owner's own is marked "seat".
    for (const auto& e : Events(kGuest, "rolled")) timerRoll |= e["by"] == "timer" && e["seat"] == 0;
    EXPECT_TRUE(timerRoll);
    EXPECT_TRUE(room->StateJson(now)["players"][0]["held"].get<bool>());
    // Held: the host's turns are the bot's, after its short pause, with no timeout.
    for (int step = 0; step < 50 && room->state().turn != 0; ++step) {
        const auto st = room->StateJson(now);
        if (st["awaiting"] == "roll") Send(kGuest, Intent("roll", 500 + step));
        else Send(kGuest, Intent("choose", 500 + step, st["movable"][0].get<int>()));
    }
    ASSERT_EQ(room->state().turn, 0);
    const auto botRolls = Events(kGuest, "rolled").size();
    // Longer than the bot's delay of 0.5 seconds and far shorter than the 15 of the timer, so a
    // roll now can only be the bot's.
    Advance(0.6);
    EXPECT_GT(Events(kGuest, "rolled").size(), botRolls);
    EXPECT_EQ(Events(kGuest, "rolled").back()["by"], "bot");
    EXPECT_EQ(Events(kGuest, "timeout").size(), timeout.size());
    // The owner's first intention takes the seat back at once.
    while (room->state().turn != 0 || room->StateJson(now)["awaiting"] != "roll") {
        const auto st = room->StateJson(now);
        // On the host's turn with a choice pending, the bot is left to finish it. The loop stops
        // as soon as the host is to roll, before the bot's pause has passed, so that the roll
        // below is legal.
        if (room->state().turn == 0) Advance(0.6);
        else if (st["awaiting"] == "roll") Send(kGuest, Intent("roll", 900 + static_cast<int>(room->version())));
        else Send(kGuest, Intent("choose", 900 + static_cast<int>(room->version()), st["movable"][0].get<int>()));
    }
    // The host's last number was 1, for the start. What the timer and the bot played for the seat
    // used up none of its numbers, so 2 is still the next.
    Send(kHost, Intent("roll", 2));
    EXPECT_EQ(Last(kHost)["type"], "ack") << Last(kHost).dump();
    EXPECT_EQ(Events(kGuest, "owner_back").size(), 1u);
    EXPECT_FALSE(room->StateJson(now)["players"][0]["held"].get<bool>());
    EXPECT_EQ(Events(kGuest, "rolled").back()["by"], "seat");
}

TEST_F(RoomTest, AReconnectGetsTheEventsMissedOrTheWholeStateWhenTooManyWereMissed) {
    Make(2);
    Join(kGuest);
    Send(kHost, Intent("start", 1));
    room->Disconnected(kGuest, now);
    EXPECT_TRUE(room->StateJson(now)["players"][1]["away"].get<bool>());
    // Read after the disconnection, so the guest counts as having seen the event of its own
    // leaving.
    const std::int64_t seen = room->version();
    Send(kHost, Intent("roll", 2));
    Send(kHost, Intent("choose", 3, 0));
    const std::int64_t few = room->version() - seen;
    ASSERT_GT(few, 0);
    Send(kGuest + 10, {{"type", "reconnect"}, {"room", "K7MX2P"}, {"seat", 1}, {"secret", secrets[kGuest]}, {"version", seen}});
    nlohmann::json a = Last(kGuest + 10);
    ASSERT_EQ(a["type"], "resumed") << a.dump();
    ASSERT_TRUE(a.contains("events"));
    // The missed events include the "present" one that this reconnect itself causes, which is why
    // the count runs to the version after the answer.
    ASSERT_EQ(static_cast<std::int64_t>(a["events"].size()), room->version() - seen);
    // The versions must run on without a gap: a client that saw 8 gets 9, 10, 11 and so on.
    for (std::size_t i = 0; i < a["events"].size(); ++i) EXPECT_EQ(a["events"][i]["version"], seen + 1 + static_cast<int>(i));
    EXPECT_EQ(a["events"].back()["kind"], "present");
    // Away for a long game: the away seat's turns run on the timer and then the bot's.
    room->Disconnected(kGuest + 10, now);
    const std::int64_t old = room->version();
    // The margin of 20 puts the gap clearly beyond the events the room keeps. Should the game end
    // first, the assertion after the loop fails instead of the test passing on a short gap.
    for (int step = 0; step < 5000 && room->version() < old + kKeptEvents + 20 && !room->over(); ++step) {
        if (room->state().turn == 0) {
            const auto st = room->StateJson(now);
            if (st["awaiting"] == "roll") Send(kHost, Intent("roll", 10 + step));
            else Send(kHost, Intent("choose", 10 + step, st["movable"][0].get<int>()));
        } else {
            // One timer at a time, so the loop looks again at whose turn it is. The 60 seconds
            // leave room for the 30 of `awaySeconds` in the fixture's times.
            RunTimers(60, 1);
        }
    }
    ASSERT_GT(room->version(), old + kKeptEvents);
    Send(kGuest, {{"type", "reconnect"}, {"room", "K7MX2P"}, {"seat", 1}, {"secret", secrets[kGuest]}, {"version", old}});
    a = Last(kGuest);
    ASSERT_EQ(a["type"], "resumed");
    ASSERT_TRUE(a.contains("state"));
    EXPECT_EQ(a["version"], room->version());
    // Compared at the same `now` as the reconnect, so parts of the state that depend on the clock
    // agree.
    EXPECT_EQ(a["state"], room->StateJson(now));
    std::string why;
    auto back = rules::FromJson(a["state"]["rules"], why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, room->state());
}

TEST_F(RoomTest, ARoomWithNobodyConnectedClosesAfterTenMinutesAndKeepsItsLog) {
    Make(2);
    Join(kGuest);
    room->Disconnected(kHost, now);
    // The guest is still connected during this wait, so the room is not empty.
    Advance(599);
    EXPECT_FALSE(room->closed());
    // Someone coming back keeps the room open.
    Send(kHost, {{"type", "reconnect"}, {"room", "K7MX2P"}, {"seat", 0}, {"secret", secrets[kHost]}, {"version", 0}});
    room->Disconnected(kGuest, now);
    Advance(599);
    EXPECT_FALSE(room->closed());
    // The room is empty only from here. The wait of 300 seconds leaves it open, and 300.5 more
    // makes 600.5, just past the ten minutes.
    room->Disconnected(kHost, now);
    Advance(300);
    EXPECT_FALSE(room->closed());
    Advance(300.5);
    EXPECT_TRUE(room->closed());
    EXPECT_EQ(nlohmann::json::parse(records.back())["e"]["kind"], "closed");
    bool logged = false;
    // The whole line must match, so it also fixes the reason given for closing.
    for (const auto& line : out.lines) logged |= line == "Room K7MX2P closed (idle)";
    EXPECT_TRUE(logged);
}

TEST_F(RoomTest, AnEventThatCannotBeLoggedIsNeverSent) {
    Make(2);
    Join(kGuest);
    Send(kHost, Intent("start", 1));
    // `log` points into the log the room owns; from here on each Append returns false.
    log->fail = true;
    const auto sent = out.sent[kGuest].size();
    Send(kHost, Intent("roll", 2));
    EXPECT_EQ(Last(kHost)["reason"], "unavailable");
    // The host is told the roll failed and the guest hears nothing, so no client ever holds an
    // event that a room rebuilt from the log would lack.
    EXPECT_EQ(out.sent[kGuest].size(), sent);
}


TEST_F(RoomTest, AGameRestoredFromItsLogAtAnyPointPlaysOnToTheSameState) {
    // Four seats for two people: the two left over are played by bots, and the 30-second timer
    // gives each decision a deadline.
    Make(4, 30);
    Join(kGuest);
    Send(kHost, Intent("start", 1));
    // One counter serves both people. Each seat sees gaps in its numbers, which is fine as long as
    // they rise.
    std::int64_t seq = 2;
    std::vector<std::size_t> cuts;
    for (int step = 0; step < 20000 && !room->over(); ++step) {
        const auto st = room->StateJson(now);
        const int turn = room->state().turn;
        // Zero stands for a bot's seat, which has no peer to send for; its moves come from running
        // the timers.
        const PeerId p = turn == 0 ? kHost : turn == 1 ? kGuest : 0;
        if (p && st["awaiting"] == "roll") Send(p, Intent("roll", seq++));
        else if (p) Send(p, Intent("choose", seq++, st["movable"].back().get<int>()));
        else RunTimers(1, 1);
        // A cut after each 37th step lands at different points of a turn, some between a roll and
        // its choice.
        if (step % 37 == 0) cuts.push_back(records.size());
    }
    ASSERT_TRUE(room->over());
    ASSERT_EQ(room->order().size(), 4u);
    const auto finalState = room->state();
    // The whole log replays to the same end.
    {
        FakeOut o2;
        std::vector<std::string> r2 = records;
        Room again("K7MX2P", Times(), o2, std::make_unique<MemoryLog>(&r2), std::make_unique<FixedFaces>(seedFirst));
        std::string why;
        // The clock starts at 0 here, not at the fixture's time: the replay must not depend on
        // when it is done.
        ASSERT_TRUE(again.Restore(records, 0, why)) << why;
        EXPECT_TRUE(again.over());
        EXPECT_EQ(again.state(), finalState);
        EXPECT_EQ(again.order(), room->order());
        EXPECT_EQ(again.version(), room->version());
    }
    // Cut anywhere (as a killed server leaves it), the log restores to a room that plays on.
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::vector<std::string> part(records.begin(), records.begin() + static_cast<long>(cut));
        FakeOut o2;
        std::vector<std::string> r2 = part;
        Room again("K7MX2P", Times(), o2, std::make_unique<MemoryLog>(&r2), std::make_unique<FixedFaces>(seedFirst));
        std::string why;
        ASSERT_TRUE(again.Restore(part, 0, why)) << why;
        // At least, not exactly: restoring may log events of its own after those it was given.
        EXPECT_GE(again.version(), static_cast<std::int64_t>(cut));
        std::string sWhy;
        EXPECT_TRUE(rules::FromJson(again.StateJson(0)["rules"], sWhy)) << sWhy;
        // A restored game that is not over must have something due, or it could wait forever for
        // people who do not return.
        EXPECT_TRUE(again.over() || again.Deadline().has_value());
    }
    // A record changed on disk is found out.
    std::vector<std::string> bad = records;
    for (auto& r : bad) {
        auto j = nlohmann::json::parse(r);
        // Takes the first move of a piece already out of home (`from` is -1 for one leaving it)
        // and shifts its end by one cell. The record stays valid JSON, so only replaying the game
        // can show that it is wrong.
        if (j["e"]["kind"] == "moved" && j["e"]["from"].get<int>() >= 0) {
            j["e"]["to"] = j["e"]["to"].get<int>() + 1;
            r = j.dump();
            break;
        }
    }
    FakeOut o3;
    std::vector<std::string> r3;
    Room broken("K7MX2P", Times(), o3, std::make_unique<MemoryLog>(&r3), std::make_unique<FixedFaces>(seedFirst));
    std::string why;
    EXPECT_FALSE(broken.Restore(bad, 0, why));
    EXPECT_FALSE(why.empty());
    // After the end, a roll is refused.
    Send(kHost, Intent("roll", seq++));
    EXPECT_EQ(Last(kHost)["reason"], "game_over");
}

// The clock is set by hand without a Tick, so the wait is judged when the message arrives. The
// guest's emotes come at 100, 101.5 and 102.1 seconds.
TEST_F(RoomTest, EmotesAreOnePerSeatEveryTwoSeconds) {
    Make(2);
    Join(kGuest);
    Send(kGuest, Intent("emote", 1));
    EXPECT_EQ(Last(kGuest)["type"], "ack");
    EXPECT_EQ(Events(kHost, "emote").back()["emote"], "gg");
    now += 1.5;
    Send(kGuest, Intent("emote", 2));
    EXPECT_EQ(Last(kGuest)["reason"], "emote_too_soon");
    // Sent at the moment the guest is refused: the wait is counted for each seat, not for the
    // room.
    Send(kHost, Intent("emote", 1));
    EXPECT_EQ(Last(kHost)["type"], "ack");
    now += 0.6;
    // 2.1 seconds after the accepted emote but 0.6 after the refused one, so a refusal does not
    // start the wait again.
    Send(kGuest, Intent("emote", 3));
    EXPECT_EQ(Last(kGuest)["type"], "ack");
}

}  // namespace
}  // namespace ludo::server::testing
