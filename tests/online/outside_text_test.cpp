// Text from servers (remote settings, the database, push messages, ad creatives) is cut to what its
// place on screen holds before it is laid out, and made printable before it is logged.
#include "http_clients_fixture.hpp"
#include "services_fixture.hpp"

#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "online/clients/ad_display.hpp"
#include "online/clients/forms.hpp"

namespace ludo::test {
namespace {

// Counts characters, not bytes: in UTF-8 every byte after the first of a character has the form
// 10xxxxxx, and those are left out. The ellipsis is three bytes but counts as one.
std::size_t Characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The ellipsis takes three bytes in UTF-8. The size test comes first because size() - 3 would wrap
// around for a shorter text.
bool EndsWithEllipsis(const std::string& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, "\u2026") == 0; }

// A long text of words, as a note or a name could be.
std::string Words(std::size_t bytes) {
    // Whole words are added until the length is reached, then the end is cut to the exact byte
    // count: 7 bytes give "word wo". The text is plain ASCII, so bytes and characters are the same
    // number.
    std::string s;
    while (s.size() < bytes) s += "word ";
    s.resize(bytes);
    return s;
}

// The text shown by `name`, which must fit the characters its rectangle holds.
::testing::AssertionResult Fits(engine::SceneObject* object, const std::string& prefix) {
    if (!object) return ::testing::AssertionFailure() << "not drawn";
    const auto* text = object->GetComponent<engine::UIText>();
    const auto* rect = object->GetComponent<engine::UIRect>();
    // The limit comes from the object's own rectangle, font size and weight, so a change of layout
    // moves it without a change here.
    const std::size_t fit = engine::CharsThatFit(rect->size, text->fontSize, text->bold);
    // Searching backwards from position 0 can only match at the very start. An empty prefix
    // matches any text.
    if (text->text.rfind(prefix, 0) != 0) return ::testing::AssertionFailure() << "lost its start: " << text->text.substr(0, 80);
    if (Characters(text->text) > fit)
        return ::testing::AssertionFailure() << Characters(text->text) << " characters where " << fit << " fit";
    // A text that fits without being cut fails here, so this check is only for outside text longer
    // than its place.
    if (!EndsWithEllipsis(text->text)) return ::testing::AssertionFailure() << "no ellipsis: " << text->text;
    return ::testing::AssertionSuccess();
}

struct PlaceCase {
    const char* what;
    std::map<std::string, ConfigValue> remote;
    std::string cachedList;  // zorvikgames.json; empty: none
    const char* shownBy;     // the object whose text is checked
    const char* prefix;      // the game's own words before the outside text
};
// GoogleTest uses this to print the parameter. Only the short description is written, as a case
// can hold a text of a million characters.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

std::string CachedList(std::size_t nameBytes) {
    // The names go into the JSON unescaped, which works because Words gives only letters and
    // spaces. The version 1 has to match the zorvikgames_version of the case that uses this list,
    // so that the cached list is used.
    return R"({"adVersion":1,"zorvikgames":[{"game_icon_url":"","game_name":")" + Words(nameBytes) +
           R"(","game_playstore_url":"https://store.example/a"},{"game_icon_url":"","game_name":")" + Words(nameBytes) +
           R"(","game_playstore_url":"https://store.example/b"}]})";
}

class OutsideTextPlaceTest : public ServicesFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(OutsideTextPlaceTest, IsCutToItsPlaceWithAnEllipsis) {
    const PlaceCase& c = GetParam();
    // The cache file has to be in place, and the remote settings set, before Settle lets the start
    // run and read them.
    if (!c.cachedList.empty()) {
        ASSERT_TRUE(Storage().Write("zorvikgames.json", c.cachedList));
    }
    auto run = NewRun();
    run->config.remote = c.remote;
    run->Settle();
    EXPECT_TRUE(Fits(run->scene->Find(c.shownBy), c.prefix));
}

// Cases are named by index, because the descriptions contain spaces, which GoogleTest does not
// allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Places, OutsideTextPlaceTest,
    ::testing::Values(
        PlaceCase{"an update note of a million characters",
                  {{"android_version", std::string("9")}, {"android_note", Words(1000000)}},
                  "",
                  "UpdateMessage",
                  "New version is available with "},
        PlaceCase{"an update note of 60 KB",
                  {{"android_version", std::string("9")}, {"android_note", Words(60000)}},
                  "",
                  "UpdateMessage",
                  "New version is available with "},
        PlaceCase{"promoted games with 300 KB names",
                  {{"zorvikgames_status", std::int64_t{1}}, {"zorvikgames_version", std::int64_t{1}}},
                  CachedList(300000),
                  "GameName",
                  ""}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// ---- Ad creatives ----------------------------------------------------------------------------

class AdTextTest : public HttpClientsTest {
protected:
    // The scene is built from Devices(), which hands out the addresses of the fixture's queue and
    // link recorder. The context then gets the same scene and links, so what an ad client draws
    // can be found through this scene.
    AdTextTest() : scene(Devices()) {
        context.scene = &scene;
        context.links = &links;
        scene.Begin();
    }
    engine::Devices Devices() {
        engine::Devices d;
        d.mainThread = &mainThread;
        d.links = &links;
        return d;
    }
    // Has to stay declared before the scene: members are built in this order and destroyed in
    // reverse, so the links outlive the scene that points to them.
    engine::RecordingLinks links;
    engine::Scene scene;
};

// The creative's answer is at most 64 KB: a headline of 60,000 characters and a body of 4,000.
TEST_F(AdTextTest, AHeadlineAndBodyOfThousandsOfCharactersAreCutToTheirPlaces) {
    // 60,000 and 4,000 characters plus 58 for the keys, the link and the punctuation make 64,058
    // bytes, just under the 65,536 of 64 KB. The answer is thus accepted, and the cutting happens
    // at display.
    const std::string creative = R"({"headline":")" + Words(60000) + R"(","body":")" + Words(4000) +
                                 R"(","link":"https://example.com/sky"})";
    server.On("/ads/banner", {200, creative});
    server.On("/ads/interstitial", {200, creative});
    settings.adsUrl = server.Url("/ads");
    auto ads = clients::MakeHttpAds(settings, context);
    auto banner = ads->CreateBanner("unit/1", AdSize::Banner(), AdPosition::Bottom);
    auto inter = ads->CreateInterstitial("unit/2");
    // Both ads count into the same number, so 2 means that each has loaded and can be shown.
    int loaded = 0;
    banner->OnAdLoaded.Subscribe([&] { ++loaded; });
    inter->OnAdLoaded.Subscribe([&] { ++loaded; });
    banner->LoadAd(AdRequest());
    inter->LoadAd(AdRequest());
    ASSERT_TRUE(RunUntil([&] { return loaded == 2; }));
    banner->Show();
    inter->Show();
    for (const char* name : {"AdBannerHeadline", "AdBannerBody", "AdInterstitialHeadline", "AdInterstitialBody"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Fits(scene.Find(name), ""));
    }
}

// ---- The log ---------------------------------------------------------------------------------

// No byte that a terminal acts on, and no line break that could forge a line of its own.
::testing::AssertionResult AllPrintable(const std::vector<std::string>& lines) {
    // The bytes are read as unsigned: with a signed char, the bytes of UTF-8 text from 0x80 up
    // would be negative and count as control bytes. A failure prints the line through Printable,
    // so the report itself holds no raw control bytes.
    for (const auto& line : lines)
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7f) return ::testing::AssertionFailure() << "a control byte in: " << engine::Printable(line);
    return ::testing::AssertionSuccess();
}

// Holds a terminal sequence that sets the window title, one that clears the screen, and a line
// break before the last words.
const std::string kHostile = "\x1b]0;PWNED\x07\x1b[2J\nGAME OVER";
// The same text as the log must show it: each control byte becomes a backslash, an x and two
// hexadecimal digits, so the line break reads \x0a, and the other characters stay as they are.
const std::string kShown = "\\x1b]0;PWNED\\x07\\x1b[2J\\x0aGAME OVER";

struct LogCase {
    const char* what;
    PushMessage message;                           // delivered when it has anything
    std::map<std::string, ConfigValue> remote;     // the remote settings of the run
    const char* line;                              // the start of the line that shows the value
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.what; }

// The notification is set only when there is a title or a body, so the sender and data cases make
// messages without one.
PushMessage Message(std::string title, std::string body, std::string from, std::map<std::string, std::string> data) {
    PushMessage m;
    if (!title.empty() || !body.empty()) m.notification = PushNotification{std::move(title), std::move(body)};
    m.from = std::move(from);
    m.data = std::move(data);
    return m;
}

class OutsideTextLogTest : public ServicesFixture, public ::testing::WithParamInterface<LogCase> {};

TEST_P(OutsideTextLogTest, IsLoggedPrintable) {
    const LogCase& c = GetParam();
    auto run = NewRun();
    run->config.remote = c.remote;
    run->Settle();
    // The message is delivered in every case, also when it is empty, as in the case about the
    // settings. The second Settle lets it be handled before the lines are read.
    run->messaging.Deliver(c.message);
    run->Settle();
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(AllPrintable(lines));
    EXPECT_TRUE(log.Contains(std::string(c.line) + kShown)) << c.line;
    // Looks for a log line that begins with the words after the line break. AllPrintable alone
    // would miss this if the log split the text at the break, since neither half would then hold
    // it.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("GAME OVER", 0) == 0; }));
}

// Each start of line ends right where the outside value begins, so the escaped text has to follow
// at once. The last case also switches ads_status on, and its expected line joins the status and
// the app id.
INSTANTIATE_TEST_SUITE_P(
    Values, OutsideTextLogTest,
    ::testing::Values(LogCase{"a push title", Message(kHostile, "hi", "", {}), {}, "title: "},
                      LogCase{"a push body", Message("hi", kHostile, "", {}), {}, "body: "},
                      LogCase{"a push sender", Message("", "", kHostile, {}), {}, "from: "},
                      LogCase{"a push data value", Message("", "", "", {{"k", kHostile}}), {}, "  k: "},
                      LogCase{"the ad app id from the settings",
                              {},
                              {{"ads_status", std::int64_t{1}}, {"android_admob_app", kHostile}},
                              "Ad show status = TRUEAPP=>"}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

}  // namespace
}  // namespace ludo::test
