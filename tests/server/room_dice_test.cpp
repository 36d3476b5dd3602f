// The room's dice on the committed scheme, through a fake transport: the seed committed before
// anyone gives anything and revealed at the end, the seats' commitments, reveals and links, what
// the dice refuse, a seat that withholds its reveal, and the log every player checks.
#include "fair/check.hpp"
#include "fair/room_log.hpp"
#include "fair/scheme.hpp"
#include "room_fixture.hpp"
#include "server/room.hpp"

namespace ludo::server::testing {
namespace {

class RoomDiceTest : public RoomTest {
protected:
    // Each person's dice: a given secret and a short chain, as the game's client draws them.
    fair::SeatDice& Dice(PeerId peer) {
        auto it = dice.find(peer);
        if (it == dice.end()) {
            fair::Bytes32 secret{}, chain{};
            secret.fill(static_cast<std::uint8_t>(0x40 + peer));
            chain.fill(static_cast<std::uint8_t>(0xC0 + peer));
            it = dice.emplace(peer, fair::SeatDice(secret, chain, 400)).first;
        }
        return it->second;
    }
    void Commit(PeerId peer, int seat) {
        fair::SeatDice& d = Dice(peer);
        Send(peer, {{"type", "dice_commit"}, {"commitment", fair::Hex(d.Commitment("K7MX2P", seat))},
                    {"chainEnd", fair::Hex(d.ChainEnd())}});
    }
    void Reveal(PeerId peer) { Send(peer, {{"type", "dice_reveal"}, {"secret", fair::Hex(Dice(peer).Secret())}}); }
    // A roll with the link after the last one the room took from the seat, as the client sends it.
    nlohmann::json Roll(PeerId peer, std::int64_t seq) {
        nlohmann::json j = Intent("roll", seq);
        const nlohmann::json st = room->StateJson(now);
        for (const auto& s : st["dice"]["seats"])
            if (s["seat"] == room->state().turn) {
                fair::Bytes32 last{};
                EXPECT_TRUE(fair::FromHex(s["lastLink"].get<std::string>(), last));
                EXPECT_TRUE(Dice(peer).ContinueAfter(last));
            }
        if (auto link = Dice(peer).NextLink()) j["link"] = fair::Hex(*link);
        return j;
    }
    // Plays the game to its end: people roll with their links and choose their last movable piece.
    void PlayToTheEnd(const std::map<int, PeerId>& people) {
        std::int64_t seq = 100;
        for (int step = 0; step < 20000 && !room->over(); ++step) {
            const auto st = room->StateJson(now);
            const auto it = people.find(room->state().turn);
            if (it == people.end()) RunTimers(1, 1);
            else if (st["awaiting"] == "roll") Send(it->second, Roll(it->second, seq++));
            else Send(it->second, Intent("choose", seq++, st["movable"].back().get<int>()));
        }
        ASSERT_TRUE(room->over());
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (const auto& r : records) k.push_back(nlohmann::json::parse(r)["e"]["kind"]);
        return k;
    }
    fair::CheckResult CheckExported() {
        std::string why;
        auto log = fair::ReadRoomLog(this->log->finished, why);
        EXPECT_TRUE(log) << why;
        if (!log) return {};
        return fair::CheckRoomLog(*log, ServerBoard(log->seats));
    }
    std::map<PeerId, fair::SeatDice> dice;
};

TEST_F(RoomDiceTest, ACommittedGameIsDealtFromEverySeatsSecretAndChecksOutFromItsLog) {
    seedFirst = 0x10;
    Make(4);
    Join(kGuest);
    // The seed's commitment goes out before anyone has given anything, and every joiner sees it.
    fair::Bytes32 seed{};
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x10 + i);
    const std::string commitment = fair::Hex(fair::SeedCommitment(seed));
    EXPECT_EQ(Kinds()[1], "seed_committed");
    EXPECT_EQ(nlohmann::json::parse(records[1])["e"]["commitment"], commitment);
    EXPECT_EQ(Last(kGuest)["state"]["dice"]["commitment"], commitment);
    Commit(kHost, 0);
    Commit(kGuest, 1);
    EXPECT_EQ(Events(kGuest, "dice_committed").size(), 2u);
    Send(kHost, Intent("start", 1));
    // Nobody rolls before every committed seat has revealed.
    Send(kHost, Roll(kHost, 2));
    EXPECT_EQ(Last(kHost)["reason"], "dice_not_ready");
    Reveal(kHost);
    EXPECT_TRUE(Events(kHost, "dice_key").empty());
    Reveal(kGuest);
    ASSERT_EQ(Events(kHost, "dice_key").size(), 1u);
    EXPECT_EQ(Events(kHost, "dice_key")[0]["seats"], nlohmann::json::array({0, 1}));
    PlayToTheEnd({{0, kHost}, {1, kGuest}});
    // People's rolls carry their links, the bots' none; the seed goes out after the game's end.
    int linked = 0, rolls = 0;
    for (const auto& e : Events(kHost, "rolled")) {
        EXPECT_EQ(e["n"], rolls++);
        EXPECT_EQ(e.contains("link"), e["by"] == "seat");
        linked += e.contains("link");
    }
    EXPECT_GT(linked, 10);
    const auto kinds = Kinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "game_over");
    EXPECT_EQ(kinds.back(), "seed_revealed");
    EXPECT_EQ(Events(kGuest, "seed_revealed").back()["seed"], fair::Hex(seed));
    // Before then the seed is in no record, no message and no line for the operator.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].find(fair::Hex(seed)), std::string::npos);
    for (const auto& line : out.lines) EXPECT_EQ(line.find(fair::Hex(seed)), std::string::npos);
    // The finished game's log checks out roll for roll.
    const fair::CheckResult check = CheckExported();
    EXPECT_TRUE(check.ok) << check.Summary();
    EXPECT_EQ(check.rolls, rolls);
    EXPECT_EQ(check.Summary(), "All " + std::to_string(rolls) + " rolls check out");
    // A player asks for the same log over the protocol.
    Send(kGuest, {{"type", "room_log"}});
    ASSERT_EQ(Last(kGuest)["type"], "room_log");
    EXPECT_EQ(Last(kGuest)["log"].dump(), nlohmann::json::parse(log->finished).dump());
    // Restored from its log at any point, the room deals the same dice; a server that lost its seed
    // for another restores nothing.
    for (std::size_t cut : {std::size_t{8}, records.size() / 2, records.size()}) {
        SCOPED_TRACE(cut);
        std::vector<std::string> part(records.begin(), records.begin() + static_cast<long>(cut));
        FakeOut o2;
        std::vector<std::string> r2 = part;
        Room again("K7MX2P", Times(), o2, std::make_unique<MemoryLog>(&r2), std::make_unique<FixedFaces>(0x10));
        std::string why;
        EXPECT_TRUE(again.Restore(part, 0, why)) << why;
        if (cut < records.size()) {
            FakeOut o3;
            std::vector<std::string> r3 = part;
            Room wrong("K7MX2P", Times(), o3, std::make_unique<MemoryLog>(&r3), std::make_unique<FixedFaces>(0x11));
            EXPECT_FALSE(wrong.Restore(part, 0, why));
            EXPECT_NE(why.find("seed_committed"), std::string::npos) << why;
        }
    }
}

struct DiceCase {
    const char* name;
    // What happens before the message: 0 the lobby with both committed, 1 started with the
    // host revealed (the guest not yet), 2 the dice key fixed.
    int stage;
    PeerId from;
    const char* message;  // "commit", "commit_other", "reveal", "reveal_wrong", "roll_link", "roll_bare", "roll_skip"
    const char* expect;   // the refusal's reason, or "" when taken
};

TEST_F(RoomDiceTest, TheDiceTakeOnlyWhatTheSchemeAllows) {
    const std::vector<DiceCase> cases = {
        {"a spectator commits", 0, kWatcher, "commit", "not_seated"},
        {"a seat commits twice", 0, kHost, "commit", "bad_commit"},
        {"a commitment after the start", 1, kThird, "commit", "already_started"},
        {"a reveal in the lobby", 0, kHost, "reveal", "not_started"},
        {"a reveal of another secret", 1, kGuest, "reveal_wrong", "bad_reveal"},
        {"a reveal twice", 1, kHost, "reveal", "bad_reveal"},
        {"a reveal after the key", 2, kGuest, "reveal", "bad_reveal"},
        {"a roll before the key", 1, kHost, "roll_link", "dice_not_ready"},
        {"a roll with the next link", 2, kHost, "roll_link", ""},
        {"a roll without its link", 2, kHost, "roll_bare", "bad_link"},
        {"a roll with a link that skips one", 2, kHost, "roll_skip", "bad_link"},
    };
    for (const DiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        out = FakeOut{};
        records.clear();
        dice.clear();
        Make(3);
        Join(kGuest);
        Join(kThird);
        Send(kWatcher, {{"type", "spectate"}, {"room", "K7MX2P"}});
        Commit(kHost, 0);
        Commit(kGuest, 1);
        if (c.stage >= 1) {
            Send(kHost, Intent("start", 1));
            Reveal(kHost);
        }
        if (c.stage >= 2) Reveal(kGuest);
        ASSERT_EQ(Events(kHost, "dice_key").size(), c.stage >= 2 ? 1u : 0u);
        const auto before = room->version();
        const std::string m = c.message;
        if (m == "commit") {
            Commit(c.from, 2);
        } else if (m == "reveal") {
            Reveal(c.from);
        } else if (m == "reveal_wrong") {
            Send(c.from, {{"type", "dice_reveal"}, {"secret", fair::Hex(Dice(kThird).Secret())}});
        } else {
            nlohmann::json j = Intent("roll", 10);
            if (m == "roll_skip") Dice(c.from).NextLink();
            if (m != "roll_bare") j["link"] = fair::Hex(*Dice(c.from).NextLink());
            Send(c.from, j);
        }
        const nlohmann::json answer = Last(c.from);
        if (*c.expect) {
            EXPECT_EQ(answer["type"], "refused") << answer.dump();
            EXPECT_EQ(answer["reason"], c.expect) << answer.dump();
            EXPECT_FALSE(answer["message"].get<std::string>().empty());
            EXPECT_EQ(room->version(), before);
        } else {
            EXPECT_EQ(answer["type"], "ack") << answer.dump();
            EXPECT_EQ(Events(kHost, "rolled").back()["link"], fair::Hex(Dice(c.from).Link(1)));
        }
    }
}

TEST_F(RoomDiceTest, ASeatThatWithholdsItsRevealIsLeftOutOfTheKeyAndNobodyRollsAgain) {
    Make(2, 30);
    Join(kGuest);
    Commit(kHost, 0);
    Commit(kGuest, 1);
    Send(kHost, Intent("start", 1));
    Reveal(kHost);
    // The key waits for the guest's reveal for 15 seconds; no clock runs and no bot rolls meanwhile.
    ASSERT_TRUE(room->Deadline());
    EXPECT_DOUBLE_EQ(*room->Deadline(), now + 15);
    Advance(14.9);
    EXPECT_TRUE(Events(kHost, "dice_key").empty());
    Advance(0.2);
    ASSERT_EQ(Events(kHost, "dice_key").size(), 1u);
    EXPECT_EQ(Events(kHost, "dice_key")[0]["seats"], nlohmann::json::array({0}));
    // Too late now.
    Reveal(kGuest);
    EXPECT_EQ(Last(kGuest)["reason"], "bad_reveal");
    bool logged = false;
    for (const auto& line : out.lines) logged |= line == "Room K7MX2P: seat 1 gave no reveal; its secret is left out of the dice";
    EXPECT_TRUE(logged);
    // Its rolls still follow its chain; the game plays to the end and checks out, with a note.
    PlayToTheEnd({{0, kHost}, {1, kGuest}});
    const fair::CheckResult check = CheckExported();
    EXPECT_TRUE(check.ok) << check.Summary();
    ASSERT_FALSE(check.notes.empty());
    EXPECT_EQ(check.notes[0], "seat 1 withheld its reveal and was left out of the dice key");
}

TEST_F(RoomDiceTest, ASeatGivenUpInTheLobbyTakesItsCommitmentWithIt) {
    Make(2);
    Join(kGuest);
    Commit(kGuest, 1);
    Send(kGuest, Intent("leave", 1));
    Join(kThird);
    // The next person in seat 1 commits afresh, and the game checks out.
    Commit(kThird, 1);
    EXPECT_EQ(Last(kThird)["kind"], "dice_committed");
    Send(kHost, Intent("start", 1));
    Reveal(kThird);
    ASSERT_EQ(Events(kHost, "dice_key").size(), 1u);
    EXPECT_EQ(Events(kHost, "dice_key")[0]["seats"], nlohmann::json::array({1}));
    PlayToTheEnd({{0, kHost}, {1, kThird}});
    const fair::CheckResult check = CheckExported();
    EXPECT_TRUE(check.ok) << check.Summary();
}

TEST_F(RoomDiceTest, AClosedRoomRevealsItsSeed) {
    Make(2);
    Join(kGuest);
    Commit(kGuest, 1);
    // The host leaving the lobby closes the room.
    Send(kHost, Intent("leave", 1));
    ASSERT_TRUE(room->closed());
    const auto kinds = Kinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "seed_revealed");
    EXPECT_EQ(kinds.back(), "closed");
    const fair::CheckResult check = CheckExported();
    EXPECT_TRUE(check.ok) << check.Summary();
}

}  // namespace
}  // namespace ludo::server::testing
