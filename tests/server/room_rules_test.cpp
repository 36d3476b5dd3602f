// A room's house rules: the host's create names them, the room plays them (as bots play every seat
// to the end here, observed in its log), every state and the log carry them, a room rebuilt from its
// log plays on under them, and a create with rules the game does not have is refused.
#include "server/room.hpp"

#include <functional>

#include "room_fixture.hpp"

namespace ludo::server::testing {
namespace {

using Json = nlohmann::json;

class RoomRulesTest : public RoomTest {
protected:
    // Opens the room from the host's create message as the server reads it.
    void OpenFrom(const Json& create) {
        std::string reason, why;
        const auto m = online::ReadClientMessage(create.dump(), reason, why);
        ASSERT_TRUE(m) << create.dump() << ": " << why;
        out = FakeOut{};
        records.clear();
        auto l = std::make_unique<MemoryLog>(&records);
        log = l.get();
        room = std::make_unique<Room>("K7MX2P", Times(), out, std::move(l), std::make_unique<FixedFaces>(seedFirst));
        ASSERT_TRUE(room->Open(m->settings, m->name, kHost, now));
    }
    // Every seat is the bots' once the game is on: the guest joins, the host starts (the third
    // seat a bot), both leave, and the room plays to its end before a spectator's eyes (a room
    // nobody watches would close).
    void PlayToTheEnd() {
        Join(kGuest);
        Send(kWatcher, {{"type", "spectate"}, {"room", "K7MX2P"}});
        Send(kHost, Intent("start", 1));
        Send(kHost, Intent("leave", 2));
        Send(kGuest, Intent("leave", 1));
        for (int step = 0; step < 100000 && !room->over(); ++step) RunTimers(1000, 1);
        ASSERT_TRUE(room->over());
    }
    // The events of the room's log, in order.
    std::vector<Json> Logged() const {
        std::vector<Json> events;
        for (const std::string& r : records) events.push_back(Json::parse(r)["e"]);
        return events;
    }
};

// Whether the logged game shows the rule at work: a change of the classic game that a classic game
// never shows, and the game under the option does.
using Sign = std::function<bool(const std::vector<Json>&)>;

// A piece out of home on a roll of 1.
bool LeftOnOne(const std::vector<Json>& events) {
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i]["kind"] == "moved" && events[i]["from"] == -1 && events[i - 1]["kind"] == "rolled" &&
            events[i - 1]["face"] == 1)
            return true;
    return false;
}

// Of the captures made with a roll other than a six, how many were given another roll, and of how many.
std::pair<int, int> CaptureRolls(const std::vector<Json>& events) {
    int again = 0, captures = 0;
    int face = 0;
    for (const Json& e : events) {
        if (e["kind"] == "rolled") face = e["face"];
        if (e["kind"] != "moved" || e["captured"].empty() || face == 6 || !e.contains("next")) continue;
        ++captures;
        again += e["next"] == e["seat"];
    }
    return {again, captures};
}

// The game over right after the first seat came home: its move ranks it first, and the next event
// ends the game with every seat ranked.
bool EndsAtFirstHome(const std::vector<Json>& events) {
    for (size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i]["kind"] == "moved" && events[i].value("ranked", -1) == 0)
            return events[i + 1]["kind"] == "game_over" && events[i + 1]["order"].size() == 3;
    return false;
}

// A piece that stopped on the centre with a roll longer than its way there.
bool StoppedShort(const std::vector<Json>& events) {
    int face = 0;
    for (const Json& e : events) {
        if (e["kind"] == "rolled") face = e["face"];
        if (e["kind"] == "moved" && e["to"] == rules::kDestination && e["from"].get<int>() + face > rules::kDestination)
            return true;
    }
    return false;
}

TEST_F(RoomRulesTest, EachRuleChangesTheGameTheRoomPlays) {
    struct Case {
        const char* name;
        Json rules;
        Sign shows;
    };
    const std::vector<Case> cases = {
        {"a piece leaves home on a one", {{"leaveOnOne", true}}, LeftOnOne},
        {"a capture gives no extra roll", {{"captureRollsAgain", false}},
         [](const std::vector<Json>& e) {
             const auto [again, captures] = CaptureRolls(e);
             return captures > 0 && again == 0;
         }},
        {"the quick game ends when the first seat is home", {{"quick", 4}}, EndsAtFirstHome},
        {"a longer roll stops on the centre", {{"exactEnd", false}}, StoppedShort},
    };
    // The classic game: a capture always rolls again, and none of the other signs shows.
    OpenFrom({{"type", "create"}, {"seats", 3}, {"name", "Ana"}});
    PlayToTheEnd();
    const std::vector<Json> classic = Logged();
    const auto [again, captures] = CaptureRolls(classic);
    EXPECT_GT(captures, 0);
    EXPECT_EQ(again, captures);
    EXPECT_FALSE(LeftOnOne(classic));
    EXPECT_FALSE(EndsAtFirstHome(classic));
    EXPECT_FALSE(StoppedShort(classic));
    // Nothing in a classic room's log or answers speaks of rules: it is what it was before them.
    for (const std::string& r : records) EXPECT_EQ(r.find("\"rules\""), std::string::npos) << r;
    EXPECT_FALSE(out.sent[kHost].front()["state"]["rules"].contains("rules"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFrom({{"type", "create"}, {"seats", 3}, {"name", "Ana"}, {"rules", c.rules}});
        rules::Options expected;
        std::string why;
        ASSERT_TRUE(rules::OptionsFromJson(c.rules, why).has_value());
        expected = *rules::OptionsFromJson(c.rules, why);
        EXPECT_EQ(room->state().rules, expected);
        // The host's answer, the joiner's and the log's opening all carry them.
        EXPECT_EQ(out.sent[kHost].front()["state"]["rules"]["rules"], rules::ToJson(expected));
        PlayToTheEnd();
        EXPECT_EQ(Json::parse(records.front())["e"]["rules"], rules::ToJson(expected));
        EXPECT_EQ(out.sent[kGuest].front()["state"]["rules"]["rules"], rules::ToJson(expected));
        EXPECT_TRUE(c.shows(Logged()));
        EXPECT_FALSE(c.shows(classic));
    }
}

TEST_F(RoomRulesTest, AQuickRoomStartsWithAPieceOutAndARebuiltRoomPlaysOnUnderItsRules) {
    const Json quick{{"quick", 2}, {"leaveOnOne", true}};
    OpenFrom({{"type", "create"}, {"seats", 3}, {"name", "Ana"}, {"rules", quick}});
    for (int s = 0; s < 3; ++s) EXPECT_EQ(room->state().index[s][0], 0) << "seat " << s;
    PlayToTheEnd();
    const rules::State end = room->state();
    const std::vector<std::string> all = records;
    // The server that takes the room over (after a restart, or from another's stream) rebuilds it
    // from the log at any point and ends where the room did.
    for (size_t cut : {all.size() / 3, all.size() / 2, all.size()}) {
        SCOPED_TRACE(cut);
        std::vector<std::string> part(all.begin(), all.begin() + static_cast<long>(cut));
        std::vector<std::string> kept = part;
        FakeOut o2;
        Room again("K7MX2P", Times(), o2, std::make_unique<MemoryLog>(&kept), std::make_unique<FixedFaces>(seedFirst));
        std::string why;
        ASSERT_TRUE(again.Restore(part, now, why)) << why;
        EXPECT_EQ(again.state().rules.quick, 2);
        EXPECT_TRUE(again.state().rules.leaveOnOne);
        EXPECT_EQ(again.StateJson(now)["rules"]["rules"], rules::ToJson(room->state().rules));
        if (cut == all.size()) {
            EXPECT_EQ(again.state(), end);
        }
    }
    // A log whose opening names other rules than the game it holds is not taken for that game.
    Json opened = Json::parse(all.front());
    opened["e"].erase("rules");
    std::vector<std::string> altered = all;
    altered.front() = opened.dump();
    FakeOut o3;
    std::vector<std::string> kept;
    Room wrong("K7MX2P", Times(), o3, std::make_unique<MemoryLog>(&kept), std::make_unique<FixedFaces>(seedFirst));
    std::string why;
    EXPECT_FALSE(wrong.Restore(altered, now, why));
    EXPECT_FALSE(why.empty());
}

TEST(RoomRulesMessages, ACreateWithRulesTheGameDoesNotHaveIsRefusedWithItsReason) {
    struct Case {
        Json rules;
        std::string says;  // a part of the sentence
    } cases[] = {
        {{{"fastMode", true}}, "no option \"fastMode\""},
        {{{"quick", 3}}, "\"quick\" is not 0, 2 or 4"},
        {{{"safeCells", "no"}}, "\"safeCells\" is not true or false"},
        {"quick", "not a JSON object"},
        {Json::array({1}), "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.dump());
        const Json create{{"type", "create"}, {"seats", 2}, {"rules", c.rules}};
        std::string reason, why;
        EXPECT_FALSE(online::ReadClientMessage(create.dump(), reason, why));
        EXPECT_EQ(reason, "bad_rules");
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    // Rules that are the classic game's are no rules on the wire; any others go as they were read.
    std::string reason, why;
    const auto classic = online::ReadClientMessage(R"({"type":"create","seats":2,"rules":{"safeCells":true}})", reason, why);
    ASSERT_TRUE(classic) << why;
    EXPECT_EQ(online::WriteClientMessage(*classic).find("rules"), std::string::npos);
    const auto family = online::ReadClientMessage(
        R"({"type":"create","seats":2,"rules":{"leaveOnOne":true,"captureRollsAgain":false}})", reason, why);
    ASSERT_TRUE(family) << why;
    const auto back = online::ReadClientMessage(online::WriteClientMessage(*family), reason, why);
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(back->settings.rules.leaveOnOne);
    EXPECT_FALSE(back->settings.rules.captureRollsAgain);
}

}  // namespace
}  // namespace ludo::server::testing
