// The check of a room's log: an honest game checks out roll for roll, and every kind of tampering
// is caught and named.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "fair/check.hpp"
#include "logged_game.hpp"

namespace ludo::test {
namespace {

using fair::EventKind;
using fair::LogEvent;
using fair::RoomLog;

// The index of the k-th event of a kind (k from 0), or of the first such event matching `pick`.
size_t Nth(const RoomLog& log, EventKind kind, int k = 0) {
    // k counts down on events of the wanted kind alone, because the kind is tested first and &&
    // skips the decrement for the others.
    for (size_t i = 0; i < log.events.size(); ++i)
        if (log.events[i].kind == kind && k-- == 0) return i;
    // Marks the test as failed but does not stop it, so index 0 is returned to let the caller
    // finish.
    ADD_FAILURE() << "no such event";
    return 0;
}
// Picks an event by its contents where its position among its kind is not known beforehand.
size_t FirstWhere(const RoomLog& log, const std::function<bool(const LogEvent&)>& pick) {
    for (size_t i = 0; i < log.events.size(); ++i)
        if (pick(log.events[i])) return i;
    ADD_FAILURE() << "no such event";
    return 0;
}

class CheckFixture : public ::testing::Test {
protected:
    static const LoggedGame& Game() {
        // Played once, on first use, and then shared by the tests of this fixture. It is const, so
        // a test that wants to change the log works on a copy. Messages expected below name exact
        // rolls, seats and faces of this game, so PlayLoggedGame must produce the same game each
        // time.
        static const LoggedGame game = PlayLoggedGame();
        return game;
    }
};

TEST_F(CheckFixture, AnHonestGameChecksOutRollForRollAndReadsBackFromItsText) {
    const LoggedGame& g = Game();
    // Stops here if the game is too short, since later cases reach for rolls as far in as number
    // 31.
    ASSERT_GT(g.rolls, 50);
    const fair::CheckResult r = Check(g.log);
    EXPECT_TRUE(r.ok) << r.Summary();
    EXPECT_EQ(r.rolls, g.rolls);
    EXPECT_EQ(r.Summary(), "All " + std::to_string(g.rolls) + " rolls check out");
    // Seats 1 and 3 are bots, and one of a person's rolls was the timer's.
    int bots = 0;
    // Adds 1 for each roll that the seat's own player did not make, be it a bot's or the timer's.
    // These carry no chain link, so the result must report the same number as unlinked.
    for (const LogEvent& e : g.log.events) bots += e.kind == EventKind::Roll && e.by != fair::RollBy::Seat;
    EXPECT_EQ(r.unlinked, bots);
    EXPECT_GT(bots, 1);

    std::string why;
    const auto back = fair::ReadRoomLog(fair::WriteRoomLog(g.log), why);
    ASSERT_TRUE(back) << why;
    // The logs are compared through their text: writing what was read must give the same text
    // again.
    EXPECT_EQ(fair::WriteRoomLog(*back), fair::WriteRoomLog(g.log));
    EXPECT_TRUE(Check(*back).ok);
}

TEST_F(CheckFixture, TheServersEventsExportedAsTheyWereSentCheckOut) {
    // The events as the server sends them: the message's type and room, and members of their own.
    const auto written = nlohmann::json::parse(fair::WriteRoomLog(Game().log));
    std::vector<nlohmann::json> sent;
    // Takes each event by value, so members can be added without touching the parsed log.
    for (nlohmann::json e : written["events"]) {
        e["type"] = "event", e["room"] = "K7WQ3M";
        // An additional member that the room log does not need; the export must still be readable
        // with it present.
        if (e["kind"] == "rolled") e["movable"] = nlohmann::json::array();
        sent.push_back(e);
    }
    const std::string text = fair::ExportRoomLog("K7WQ3M", 4, sent);
    // The export drops the members that belong to the message around an event and not to the
    // event.
    EXPECT_EQ(text.find("\"type\""), std::string::npos);
    std::string why;
    const auto log = fair::ReadRoomLog(text, why);
    ASSERT_TRUE(log) << why;
    EXPECT_EQ(Check(*log).Summary(), "All " + std::to_string(Game().rolls) + " rolls check out");
}

TEST_F(CheckFixture, EveryTamperingIsCaughtAndNamed) {
    struct Case {
        const char* what;
        std::function<void(RoomLog&)> tamper;
        const char* summary;  // what the check says, or how it starts
    } cases[] = {
        {"a changed face",
         [](RoomLog& l) {
             LogEvent& e = l.events[Nth(l, EventKind::Roll, 20)];
             // Moves the face on to the next one, with 6 wrapping to 1, so it surely differs and
             // is still a possible face.
             e.face = e.face % 6 + 1, e.drawn = 0;
         },
         "Roll 20 does not check out: seat "},
        {"a changed drawn number",
         [](RoomLog& l) {
             LogEvent& e = l.events[Nth(l, EventKind::Roll, 9)];
             // Here the face is left as it was, so the drawn number has to be checked in its own
             // right.
             e.drawn = e.drawn % 6 + 1;
         },
         "Roll 9 does not check out: seat "},
        {"a changed seed",
         [](RoomLog& l) { l.events[Nth(l, EventKind::Seed)].seed[5] ^= 1; },
         "The log does not check out: the revealed seed does not match the server's seed commitment"},
        {"another seed with a commitment to match",
         [](RoomLog& l) {
             LogEvent& seed = l.events[Nth(l, EventKind::Seed)];
             seed.seed[5] ^= 1;
             // The commitment is made anew for the altered seed, so that comparison passes. The
             // dice drawn from the other seed then disagree with the log, starting at roll 0.
             l.events[Nth(l, EventKind::SeedCommit)].commitment = fair::SeedCommitment(seed.seed);
         },
         "Roll 0 does not check out: seat 0: the log says "},
        {"swapped client secrets",
         [](RoomLog& l) {
             // Events 3 and 4 are the reveals of seats 0 and 2, the two people in this game. Both
             // are now wrong, and the check names the first.
             std::swap(l.events[Nth(l, EventKind::Reveal, 0)].secret, l.events[Nth(l, EventKind::Reveal, 1)].secret);
         },
         "The log does not check out: event 3 (version 4, dice_revealed): seat 0's revealed secret does not match its commitment"},
        {"a commitment that does not match its reveal",
         [](RoomLog& l) { l.events[Nth(l, EventKind::Commit, 1)].commitment[0] ^= 0x80; },
         "The log does not check out: event 4 (version 5, dice_revealed): seat 2's revealed secret does not match"},
        {"a key that is not the secrets'",
         [](RoomLog& l) { l.events[Nth(l, EventKind::Key)].key[31] ^= 1; },
         "The log does not check out: event 5 (version 6, dice_key): the dice key is not the combined key"},
        {"a reordered event",
         [](RoomLog& l) {
             const size_t i = Nth(l, EventKind::Roll, 30);
             // Swaps the events whole, version numbers included, so the versions no longer rise
             // through the log.
             std::swap(l.events[i], l.events[i + 1]);
         },
         "The log does not check out: event "},
        {"reordered rolls, renumbered",
         [](RoomLog& l) {
             const size_t a = Nth(l, EventKind::Roll, 30), b = Nth(l, EventKind::Roll, 31);
             std::swap(l.events[a], l.events[b]);
             // Gives the version numbers back to their places, so the versions rise as before and
             // the roll numbers have to show the swap: 31 turns up where 30 was due.
             std::swap(l.events[a].v, l.events[b].v);
         },
         "Roll 31 does not check out: roll 30 was due: a roll is missing or the rolls are out of order"},
        {"a dropped roll and its move",
         [](RoomLog& l) {
             const auto at = l.events.begin() + static_cast<long>(Nth(l, EventKind::Roll, 12));
             // Takes the move out with its roll if there was one, so no move is left without a
             // roll. The gap then shows at roll 13.
             l.events.erase(at, at + ((at + 1)->kind == EventKind::Move ? 2 : 1));
         },
         "Roll 13 does not check out: roll 12 was due"},
        {"a dropped link",
         [](RoomLog& l) {
             // The first linked roll after number 10 is roll 11 of seat 0 in this game, which is
             // what the expected message names.
             l.events[FirstWhere(l, [](const LogEvent& e) { return e.kind == EventKind::Roll && e.n > 10 && e.hasLink; })]
                 .hasLink = false;
         },
         "Roll 11 does not check out: seat 0: the player's chain link is missing"},
        {"a dropped link passed off as the timer's",
         [](RoomLog& l) {
             LogEvent& e =
                 l.events[FirstWhere(l, [](const LogEvent& e) { return e.kind == EventKind::Roll && e.n > 10 && e.hasLink; })];
             // A timer's roll may come without a link, so the missing link by itself is no longer
             // an error. The link is part of what decides the dice, though, and without it the
             // draw comes out as 2 where the log has 1.
             e.hasLink = false, e.by = fair::RollBy::Timer;
         },
         "Roll 11 does not check out: seat 0: the log says 1 was drawn, the dice draw 2"},
        {"a link that does not follow",
         [](RoomLog& l) {
             // One flipped bit in the first linked roll is enough, since a link must lead to the
             // one its seat gave before.
             l.events[FirstWhere(l, [](const LogEvent& e) { return e.kind == EventKind::Roll && e.hasLink; })].link[0] ^= 1;
         },
         "Roll 0 does not check out: seat 0: the chain link does not follow the seat's last link"},
        {"another piece moved",
         [](RoomLog& l) {
             LogEvent& m = l.events[Nth(l, EventKind::Move, 25)];
             // Stays within the four pieces of a seat but picks another one. The move itself is
             // let through; the replayed game drifts away from the log until, at roll 34, it is a
             // different seat's turn.
             m.piece = (m.piece + 1) % 4;
         },
         "Roll 34 does not check out: seat 2: it was seat 1's turn"},
        {"the seed not revealed",
         [](RoomLog& l) { l.events.erase(l.events.begin() + static_cast<long>(Nth(l, EventKind::Seed))); },
         "The log does not check out: the server has not revealed its seed yet"},
        {"another finishing order",
         [](RoomLog& l) {
             auto& w = l.events[Nth(l, EventKind::GameOver)].seats;
             // The order of finishing is worked out again from the moves, so swapping first and
             // second place is noticed.
             std::swap(w[0], w[1]);
         },
         "The log does not check out: event "},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one change cannot hide or cause another.
        RoomLog log = Game().log;
        c.tamper(log);
        const fair::CheckResult r = Check(log);
        EXPECT_FALSE(r.ok) << c.what;
        // rfind with position 0 looks at the start of the text alone, so this asks whether the
        // summary begins with the expected words.
        EXPECT_EQ(r.Summary().rfind(c.summary, 0), 0u) << c.what << ": " << r.Summary();
    }
}

TEST(FairDiceCheck, GamesWithSeatsOutsideTheSchemeCheckOutAndSaySo) {
    LoggedGameOptions withheld, noChain, twoSeats;
    withheld.withholds = 2;
    noChain.noChain = 2;
    // In the two-seat game seat 1 is the person.
    twoSeats.seats = 2, twoSeats.people = {1};
    const struct Case {
        const char* what;
        LoggedGameOptions options;
        // Departures from the full scheme that are allowed come back as notes, while the result
        // stays ok. The last case expects no note at all.
        std::vector<std::string> notes;
    } cases[] = {
        {"a seat that withholds its reveal", withheld, {"seat 2 withheld its reveal and was left out of the dice key"}},
        {"a seat whose client commits to no chain", noChain, {"seat 2 committed to no hash chain: its rolls carry no link"}},
        {"two seats, one of them a person's", twoSeats, {}},
    };
    for (const Case& c : cases) {
        const LoggedGame g = PlayLoggedGame(c.options);
        const fair::CheckResult r = Check(g.log);
        EXPECT_TRUE(r.ok) << c.what << ": " << r.Summary();
        EXPECT_EQ(r.rolls, g.rolls) << c.what;
        EXPECT_EQ(r.notes, c.notes) << c.what;
    }
}

TEST(FairDiceCheck, AKeyThatClaimsAWithheldSeatOrALinkFromNoChainDoesNotCheckOut) {
    LoggedGameOptions o;
    o.withholds = 2;
    RoomLog claimed = PlayLoggedGame(o).log;
    // Seat 2 did not reveal, so seat 0 is the one whose secret went into the key. With one reveal
    // fewer the key is event 4 here, where the full game has it at 5.
    claimed.events[Nth(claimed, EventKind::Key)].seats = {0, 2};
    EXPECT_EQ(Check(claimed).Summary(),
              "The log does not check out: event 4 (version 5, dice_key): the dice key's seats are not the seats that revealed");

    // Resets the options, so the withheld reveal does not carry over into the second game.
    o = {};
    o.noChain = 2;
    RoomLog linked = PlayLoggedGame(o).log;
    LogEvent& roll = linked.events[FirstWhere(linked, [](const LogEvent& e) {
        return e.kind == EventKind::Roll && e.seat == 2 && e.by == fair::RollBy::Seat;
    })];
    // Only the flag is set. A link from a seat that committed to no chain has nothing to be
    // measured against, so it is refused whatever it holds.
    roll.hasLink = true;
    EXPECT_EQ(Check(linked).Summary(), "Roll " + std::to_string(roll.n) +
                                           " does not check out: seat 2: a chain link from a seat that committed to no chain");
}

TEST(FairDiceCheck, AGameWithHouseRulesChecksOutUnderItsOwnRulesOnly) {
    LoggedGameOptions o;
    // Three rules differ from the defaults, so the note and the replay below have more than one
    // rule to get right.
    o.rules.leaveOnOne = true, o.rules.captureRollsAgain = false, o.rules.quick = 4;
    const LoggedGame g = PlayLoggedGame(o);
    const fair::CheckResult r = Check(g.log);
    EXPECT_TRUE(r.ok) << r.Summary();
    EXPECT_EQ(r.rolls, g.rolls);
    // Ends the test here when there are no notes, because front() on an empty vector is undefined.
    ASSERT_FALSE(r.notes.empty());
    EXPECT_EQ(r.notes.front(), "the game was played with the house rules leave-on-one=on,capture-roll=off,quick=4");

    // The server's events, the room's opening with its rules first, export as a log that names them.
    std::vector<nlohmann::json> sent{{{"type", "event"}, {"room", "K7WQ3M"}, {"version", 0}, {"kind", "opened"},
                                      {"seats", 4}, {"rules", rules::ToJson(o.rules)}}};
    const nlohmann::json written = nlohmann::json::parse(fair::WriteRoomLog(g.log));
    // The game's own events follow the opening, which has version 0.
    for (const nlohmann::json& e : written["events"]) sent.push_back(e);
    const std::string exported = fair::ExportRoomLog("K7WQ3M", 4, sent);
    std::string why;
    const auto read = fair::ReadRoomLog(exported, why);
    ASSERT_TRUE(read) << why;
    // No rules are passed to ExportRoomLog, so these can only have come from the opening event.
    EXPECT_EQ(read->rules, o.rules);
    EXPECT_TRUE(Check(*read).ok) << Check(*read).Summary();
    const auto back = fair::ReadRoomLog(fair::WriteRoomLog(*read), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(fair::WriteRoomLog(*back), fair::WriteRoomLog(*read));

    // The same dice replayed under other rules do not give the game the log holds.
    rules::Options quickOnly;
    // Shares one of the three rules with the game, so a partly right set of rules must fail as
    // well as the defaults.
    quickOnly.quick = 4;
    for (const rules::Options& other : {rules::Options{}, quickOnly}) {
        RoomLog tampered = g.log;
        tampered.rules = other;
        EXPECT_FALSE(Check(tampered).ok) << rules::ToJson(other).dump();
    }
    // Nor is a log whose heading names other rules than its room opened with.
    nlohmann::json text = nlohmann::json::parse(exported);
    // Without the heading's "rules" the log would stand for the default rules, while its opening
    // event still names the real ones. Reading reports the conflict instead of choosing between
    // them.
    text.erase("rules");
    EXPECT_FALSE(fair::ReadRoomLog(text.dump(), why));
    EXPECT_EQ(why, "event 0 (version 0, opened): the room opened with other house rules than the log's \"rules\"");
}

TEST(FairDiceCheck, ReadingRefusesLogsThatAreNotRoomLogsAndSaysWhere) {
    const std::string good = fair::WriteRoomLog(PlayLoggedGame().log);
    // 100 opening brackets with no end. The expected message is about depth, so the nesting limit
    // has to take effect before the text is found to be incomplete.
    std::string deep(100, '[');
    struct Case {
        std::string text;
        // The start of the expected reason. Faults inside an event name its index, version and
        // kind, but a kind that is not a plain name is not repeated in the message. The oversized
        // text is blank, so the size must be tested before the parsing.
        const char* why;
    } cases[] = {
        {"not json", "the log is not JSON: "},
        {deep, "the log is nested deeper than 8 levels"},
        {std::string(fair::kMaxRoomLogBytes + 1, ' '), "the log is larger than 16 MB"},
        {R"({"format":"other","version":1})", "\"format\" is not \"ludo room log\""},
        {R"({"format":"ludo room log","version":2,"seats":2,"room":"A","events":[]})", "\"version\" is not 1 to 1"},
        {R"({"format":"ludo room log","version":1,"seats":5,"room":"A","events":[]})", "\"seats\" is not 2 to 4"},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"","events":[]})", "\"room\" is not a room code"},
        {R"({"format":"ludo room log","version":1,"seats":2,"rules":{"quick":3},"room":"A","events":[]})",
         "\"rules\": the rule \"quick\" is not 0, 2 or 4"},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"A","events":[{"version":1,"kind":"rolled","n":0,"seat":2,"by":"seat","face":3}]})",
         "event 0 (version 1, rolled): \"seat\" is not 0 to 1"},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"A","events":[{"version":1,"kind":"rolled","n":0,"seat":0,"by":"me","face":3}]})",
         "event 0 (version 1, rolled): \"by\" is not \"seat\", \"bot\" or \"timer\""},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"A","events":[{"version":1,"kind":"seed_revealed","seed":"00"}]})",
         "event 0 (version 1, seed_revealed): \"seed\" is not 64 hexadecimal digits"},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"A","events":[{"version":1,"kind":"<color=#FF0000FF>x"}]})",
         "event 0: \"kind\" is not a name of letters, digits and _"},
        {R"({"format":"ludo room log","version":1,"seats":2,"room":"A","events":[{"version":18446744073709551615,"kind":"x"}]})",
         "event 0: \"version\" is not 0 to "},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a reason left from the case before cannot pass for this
        // one.
        std::string why;
        EXPECT_FALSE(fair::ReadRoomLog(c.text, why)) << c.why;
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.why << " / " << why;
    }
    std::string why;
    // The unaltered log must still be read; without this, a reader that refused everything would
    // pass.
    EXPECT_TRUE(fair::ReadRoomLog(good, why)) << why;
}

}  // namespace
}  // namespace ludo::test
