// The other-games panel: cache first, the database read and the icon downloads, the list and its
// store buttons, and bad or hostile data from the database and the cache.
#include <gtest/gtest.h>

#include "online/generic_button_behaviour.hpp"
#include "ui/keyboard_focus.hpp"
#include "online/services_fixture.hpp"
#include "online/zorvik_games.hpp"

namespace ludo::test {
namespace {

using Lines = std::vector<std::string>;

// The record as the database gives it: fields in different orders, a field "extra" that the record
// does not know, and the version last.
const char* kTwoGames =
    R"({"zorvikgames":[{"game_name":"Sky Run 2","game_playstore_url":"https://store.example/sky","game_icon_url":"https://img.example/sky.png","extra":1},)"
    R"({"game_icon_url":"https://img.example/carrom.png","game_name":"Carrom","game_playstore_url":"https://store.example/carrom"}],"adVersion":3})";
// The same record as the cache must hold it: the version first, then icon, name and store link for
// each game, and no "extra". Tests compare the whole text, so this order matters.
const char* kTwoGamesCompact =
    R"({"adVersion":3,"zorvikgames":[{"game_icon_url":"https://img.example/sky.png","game_name":"Sky Run 2","game_playstore_url":"https://store.example/sky"},)"
    R"({"game_icon_url":"https://img.example/carrom.png","game_name":"Carrom","game_playstore_url":"https://store.example/carrom"}]})";

// Helpers for tests that start the game with the panel switched on. One start fills the cache in
// the storage folder, and a later start in the same test builds the panel from it.
class PromotedGamesTest : public ServicesFixture {
protected:
    // A start with the panel switched on at `version`.
    std::unique_ptr<AppRun> Start(std::int64_t version, const std::string& root = kTwoGames,
                                  const std::string& sceneName = "Game") {
        // The settings, the database text and the pictures all have to be set before Settle,
        // because that is where the start reads them. A test that needs other pictures or no
        // version sets up its run by hand.
        auto run = NewRun(sceneName);
        run->config.remote = {{"zorvikgames_status", std::int64_t{1}}, {"zorvikgames_version", version}};
        run->database.root = root;
        run->downloader.pictures["https://img.example/sky.png"] = FakeCodec::Picture(120, 120);
        run->downloader.pictures["https://img.example/carrom.png"] = FakeCodec::Picture(96, 96);
        run->Settle();
        return run;
    }
    // Lists the entries of the panel in display order. The pointers belong to the scene of the
    // run, so they must not be used after the run is gone.
    std::vector<engine::SceneObject*> Items(AppRun& run) {
        std::vector<engine::SceneObject*> out;
        for (const auto& c : run.Obj("GameContent").Children()) out.push_back(c.get());
        return out;
    }
    // Counts the lines that hold the text anywhere. Each comparison adds 0 or 1.
    int LinesContaining(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

// The panel takes two starts: the first finds no cache, reads the database and writes the list and
// the icons; the second finds them and builds the panel without the database or a download.
TEST_F(PromotedGamesTest, TheFirstStartCachesTheListAndIconsAndTheSecondShowsThePanel) {
    {
        // The inner block ends the first run before the second begins. Only the files in the
        // storage folder carry over.
        auto first = Start(3);
        EXPECT_TRUE(InOrder({"Velto status = TRUE", "Load from server, local data not found",
                             std::string("Success") + kTwoGames, "======SAVING JSON FILE WITH JSON STRING====",
                             "AssetPath:" + (folder / "zorvikgames.json").string(),
                             "Downloading from the web and cache it"}));
        // What is cached is the record written anew, not the text from the database, so the extra
        // field is gone.
        EXPECT_EQ(*Storage().Read("zorvikgames.json"), kTwoGamesCompact);
        EXPECT_EQ(first->Firebase().myGameAdsData.zorvikgames.size(), 2u);
        EXPECT_EQ(*Storage().Read("SkyRun2.png"), "PNG 96x96");  // scaled to the icon's size
        // This picture already has the size of the icon, so it stays 96x96, while the other comes
        // down from 120x120.
        EXPECT_EQ(*Storage().Read("Carrom.png"), "PNG 96x96");
        EXPECT_TRUE(Items(*first).empty());  // never built from what this run read
        EXPECT_FALSE(first->Firebase().isGamePromoReady);
        EXPECT_FALSE(first->Shown("ZorvikGamesButton"));
    }
    // Without this, lines of the first start could satisfy the order checked for the second.
    log.Clear();
    auto second = Start(3);
    EXPECT_TRUE(InOrder({"======CONVERTING JSON STRING INTO OBJECT====", "Load from local", "Loading from the device",
                         "Main scene loaded"}));
    // The cached version 3 is as new as the remote version 3, so the database is left alone. Both
    // icons are on disk, so nothing is downloaded either.
    EXPECT_EQ(second->database.reads, 0);
    EXPECT_TRUE(second->downloader.requested.empty());
    EXPECT_TRUE(second->Firebase().isGamePromoReady);
    ASSERT_TRUE(second->Shown("ZorvikGamesButton"));
    EXPECT_FALSE(second->Shown("GamePromoPanel"));
    second->Tap("ZorvikGamesButton");
    EXPECT_TRUE(second->Shown("GamePromoPanel"));

    const auto items = Items(*second);
    ASSERT_EQ(items.size(), 2u);
    // The children of an entry are, in order, the icon at 0, the name at 1 and the store button at
    // 2. The tests here rely on this order throughout.
    EXPECT_EQ(items[0]->Child(1)->GetComponent<engine::UIText>()->text, "Sky Run 2");
    EXPECT_TRUE(items[0]->ActiveSelf());
    const auto& icon = items[0]->Child(0)->GetComponent<engine::UIImage>()->texture;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 96);     // the cached picture sets the size
    EXPECT_EQ(icon->rgba[3], 0x40);  // the picture's own alpha, not made opaque
    second->Settle(1);
    // Canvas y grows upwards, so the game listed first has the larger y.
    EXPECT_GT(items[0]->localPosition.y, items[1]->localPosition.y);  // listed top to bottom

    auto* store = items[0]->Child(2)->GetComponent<GenericButtonBehaviour>();
    // The button holds the name without its spaces, the same form that names the icon file. The
    // analytics event below is built from it: "Zorvik_" followed by "SkyRun2".
    EXPECT_EQ(store->gameName, "SkyRun2");
    EXPECT_EQ(store->playUrl, "https://store.example/sky");
    // A rectangle gives its centre in canvas coordinates while Tap takes reference coordinates,
    // hence the conversion. Tap returns the name of what took the tap.
    EXPECT_EQ(second->scene->Tap(engine::Scene::CanvasToReference(
                  items[0]->Child(2)->GetComponent<engine::UIRect>()->CentreCanvas())),
              "ui:GameStoreButton");
    EXPECT_EQ(second->analytics.events, Lines{"Zorvik_SkyRun2"});
    EXPECT_EQ(second->dev.links.opened, Lines{"https://store.example/sky"});
    second->Tap("PromoCloseButton");
    EXPECT_FALSE(second->Shown("GamePromoPanel"));
}

// One cache file against one remote version, with the line that tells the decision and whether the
// database is read. The other expectations follow from that last flag.
struct VersionCase {
    const char* name;
    const char* cache;  // nullptr: no cache file
    std::int64_t remote;
    const char* line;
    bool readsDatabase;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class CacheVersionTest : public PromotedGamesTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(CacheVersionTest, UsesTheCacheOnlyWhenItIsAUsableRecordAtLeastAsNewAsTheRemoteVersion) {
    const VersionCase& c = GetParam();
    // Tests the pointer, not the text: the case with "" writes an empty file, and only nullptr
    // leaves the file out.
    if (c.cache) {
        ASSERT_TRUE(Storage().Write("zorvikgames.json", c.cache));
    }
    auto run = Start(c.remote);
    EXPECT_EQ(log.Count(c.line), 1);
    EXPECT_EQ(run->database.reads, c.readsDatabase ? 1 : 0);
    // A run either uses the cache and has the panel ready, or reads the database and has no panel
    // yet. What it read serves the next start.
    EXPECT_EQ(run->Firebase().isGamePromoReady, !c.readsDatabase);
    EXPECT_EQ(run->Shown("ZorvikGamesButton"), !c.readsDatabase);
    // An unusable cache is said once, then replaced by what the database holds.
    const bool unusable = c.cache && std::string(c.line) == "Load from server, local data not found";
    EXPECT_EQ(LinesContaining("it counts as missing"), unusable ? 1 : 0);
    if (c.readsDatabase) {
        // An older but readable cache is replaced too, not only a broken one.
        EXPECT_EQ(*Storage().Read("zorvikgames.json"), kTwoGamesCompact);
    }
}

// The cached version has to be at least the remote one: 3 against 3 and 4 against 3 use the cache,
// 2 against 3 does not, and -5 against -6 does, so negative numbers compare as usual. The broken
// records face a remote version of 0, so their 3 would be new enough and only their form can rule
// them out.
INSTANTIATE_TEST_SUITE_P(
    Caches, CacheVersionTest,
    ::testing::Values(
        VersionCase{"Equal", R"({"adVersion":3,"zorvikgames":[]})", 3, "Load from local", false},
        VersionCase{"Newer", R"({"adVersion":4,"zorvikgames":[]})", 3, "Load from local", false},
        VersionCase{"Older", R"({"adVersion":2,"zorvikgames":[]})", 3, "Load from server, data version mismatch", true},
        VersionCase{"DefaultVersionUsesAnyCache", R"({"adVersion":0,"zorvikgames":[]})", 0, "Load from local", false},
        VersionCase{"Negative", R"({"adVersion":-5,"zorvikgames":[]})", -6, "Load from local", false},
        VersionCase{"Missing", nullptr, 0, "Load from server, local data not found", true},
        VersionCase{"EmptyFile", "", 0, "Load from server, local data not found", true},
        VersionCase{"Truncated", R"({"adVersion":3,"zorvik)", 0, "Load from server, local data not found", true},
        VersionCase{"Null", "null", 0, "Load from server, local data not found", true},
        VersionCase{"AnArray", "[1,2]", 0, "Load from server, local data not found", true},
        VersionCase{"VersionAsText", R"({"adVersion":"3","zorvikgames":[]})", 0, "Load from server, local data not found", true},
        VersionCase{"FractionalVersion", R"({"adVersion":1.5,"zorvikgames":[]})", 0, "Load from server, local data not found", true},
        VersionCase{"NoList", R"({"adVersion":3})", 0, "Load from server, local data not found", true},
        VersionCase{"NameNotText",
                    R"({"adVersion":3,"zorvikgames":[{"game_icon_url":"","game_name":7,"game_playstore_url":""}]})", 0,
                    "Load from server, local data not found", true}),
    [](const auto& info) { return std::string(info.param.name); });

// One answer of the database that gives no record, either through its result or through its text.
struct RootCase {
    const char* name;
    const char* root;
    TaskResult result;
    const char* line;  // a line the read gives, or nullptr
};
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class DatabaseRootTest : public PromotedGamesTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(DatabaseRootTest, AReadThatGivesNoRecordChangesNoFileAndFetchesNoIcon) {
    const RootCase& c = GetParam();
    auto run = NewRun();
    // No version is set here, only the switch. As there is no cache file either, the start has to
    // go to the database.
    run->config.remote = {{"zorvikgames_status", std::int64_t{1}}};
    run->database.root = c.root;
    run->database.result = c.result;
    run->Settle();
    EXPECT_EQ(run->database.reads, 1);
    EXPECT_TRUE(FilesOutsideStorage().empty());
    EXPECT_TRUE(Icons().empty());
    // Without a usable record no cache is written, so nothing empty or broken is left for the next
    // start to find.
    EXPECT_FALSE(Storage().Exists("zorvikgames.json"));
    EXPECT_TRUE(run->downloader.requested.empty());
    EXPECT_EQ(log.Count("======SAVING JSON FILE WITH JSON STRING===="), 0);
    if (c.line) {
        EXPECT_EQ(log.Count(c.line), 1);
    }
    // The complaint about the shape of the data belongs to completed reads only. A failed or
    // cancelled read says nothing about what the database holds.
    EXPECT_EQ(LinesContaining("does not hold a promoted-games list"), c.result.IsCompleted() ? 1 : 0);
}

// The failed and cancelled cases carry a good record as text, so only the result can be what stops
// them. A completed read logs "Success" with the text joined to it: null gives "Successnull", and
// an empty text leaves "Success" alone.
INSTANTIATE_TEST_SUITE_P(
    Roots, DatabaseRootTest,
    ::testing::Values(RootCase{"Failed", kTwoGames, TaskResult::Fail("timed out"), "Error"},
                      RootCase{"Cancelled", kTwoGames, TaskResult::Cancel(), nullptr},
                      RootCase{"EmptyDatabase", "null", TaskResult::Done(), "Successnull"},
                      RootCase{"EmptyText", "", TaskResult::Done(), "Success"},
                      RootCase{"AnotherShape", R"({"games":[]})", TaskResult::Done(), nullptr},
                      RootCase{"ListWithoutVersion", R"({"zorvikgames":[]})", TaskResult::Done(), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromotedGamesTest, IconsAreFetchedOnlyWhenMissingAndAFailedDownloadWritesNothing) {
    // The size 10x10 matches neither prepared picture nor the icon size, so an overwritten file
    // would show in the check further down.
    ASSERT_TRUE(Storage().Write("Carrom.png", "PNG 10x10"));
    auto run = NewRun();
    run->config.remote = {{"zorvikgames_status", std::int64_t{1}}};
    run->database.root = kTwoGames;  // no picture set for the sky link: its download gives nothing
    run->Settle();
    EXPECT_EQ(run->downloader.requested, Lines{"https://img.example/sky.png"});
    EXPECT_EQ(log.Count("Image already downloaded and cached, skip download"), 1);
    // The download that brought no picture is logged once, and no file is written for it, so the
    // icon still counts as missing.
    EXPECT_EQ(log.Count("Null callback"), 1);
    EXPECT_FALSE(Storage().Exists("SkyRun2.png"));
    EXPECT_EQ(*Storage().Read("Carrom.png"), "PNG 10x10");

    // Built from the cache, the game without an icon keeps the template's picture.
    log.Clear();
    // Builds the panel from the cache that this run has just written, without a second start.
    run->Firebase().LoadDataFromLocalVersion();
    const auto items = Items(*run);
    ASSERT_EQ(items.size(), 2u);
    // With no icon file the texture stays empty, and the sprite taken over from the template is
    // what remains to be drawn.
    EXPECT_EQ(items[0]->Child(0)->GetComponent<engine::UIImage>()->texture, nullptr);
    EXPECT_EQ(items[0]->Child(0)->GetComponent<engine::UIImage>()->sprite.image, "art/promo_icon.svg");
    EXPECT_NE(items[1]->Child(0)->GetComponent<engine::UIImage>()->texture, nullptr);
    // Only the Carrom icon is on disk, so one load is logged for two games.
    EXPECT_EQ(log.Count("Loading from the device"), 1);
    // A second build appends a second set.
    run->Firebase().LoadDataFromLocalVersion();
    // The list is not cleared before a build: 2 entries become 4, so a caller that wants one set
    // must build only once per run.
    EXPECT_EQ(Items(*run).size(), 4u);
}

// A list of a given length with pictures of one size, and what must be left of it on disk and in
// the panel.
struct ListCase {
    const char* name;
    int games;
    int iconWidth, iconHeight;  // of every game's picture
    std::size_t kept;           // games listed, icons on disk
    const char* icon;           // what each icon file holds
    bool capLogged;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PromotedListTest : public PromotedGamesTest, public ::testing::WithParamInterface<ListCase> {};

// Whatever the database lists, the panel keeps the games it has room for, and each icon is cached
// at the size it is drawn, so the icons on disk stay small and few.
TEST_P(PromotedListTest, KeepsAtMostThePanelsGamesWithIconsAtTheirDrawnSize) {
    const ListCase& c = GetParam();
    // The record is put together as text. Every game has its own number in the name and in the
    // link, so no two share an icon file.
    std::string root = R"({"adVersion":1,"zorvikgames":[)";
    for (int i = 0; i < c.games; ++i)
        root += std::string(i ? "," : "") + R"({"game_icon_url":"https://img.example/)" + std::to_string(i) +
                R"(.png","game_name":"Game )" + std::to_string(i) + R"(","game_playstore_url":""})";
    root += "]}";
    auto first = NewRun();
    first->config.remote = {{"zorvikgames_status", std::int64_t{1}}, {"zorvikgames_version", std::int64_t{1}}};
    first->database.root = root;
    // Pictures exist for up to 25 games, more than the 20 that are kept. The games past the limit
    // could therefore be downloaded, and the count of requests shows that they are not even asked
    // for.
    for (int i = 0; i < std::min(c.games, 25); ++i)
        first->downloader.pictures["https://img.example/" + std::to_string(i) + ".png"] = FakeCodec::Picture(c.iconWidth, c.iconHeight);
    first->Settle();
    EXPECT_EQ(first->downloader.requested.size(), c.kept);
    const auto icons = Icons();
    EXPECT_EQ(icons.size(), c.kept);
    for (const auto& icon : icons) EXPECT_EQ(*Storage().Read(icon), c.icon) << icon;
    EXPECT_EQ(LinesContaining("games; the panel keeps the first 20"), c.capLogged ? 1 : 0);
    // Ends the first run before the next start, which then works from the files alone.
    first.reset();
    auto second = Start(1, root);
    // The second start finds version 1 in the cache and asks for version 1, so this counts what
    // the cached list holds, already cut to the limit.
    EXPECT_EQ(Items(*second).size(), c.kept);
}

// A picture is scaled to fit 96 by 96 with its shape kept: 600x300 shrinks by 96/600 to 96x48. A
// 40x40 picture is not enlarged. A list of exactly 20 games is kept whole without the line about
// the limit, and one of 300 is cut to 20 with it.
INSTANTIATE_TEST_SUITE_P(
    Lists, PromotedListTest,
    ::testing::Values(ListCase{"AFewGamesWithLargeIcons", 3, 700, 700, 3, "PNG 96x96", false},
                      ListCase{"WideIconsKeepTheirShape", 2, 600, 300, 2, "PNG 96x48", false},
                      ListCase{"SmallIconsStayAsTheyAre", 2, 40, 40, 2, "PNG 40x40", false},
                      ListCase{"AsManyGamesAsThePanelKeeps", 20, 96, 96, 20, "PNG 96x96", false},
                      ListCase{"HundredsOfGames", 300, 700, 700, 20, "PNG 96x96", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromotedGamesTest, NamesThatDifferOnlyInSpacesShareOneIconFile) {
    auto run = Start(1, R"({"adVersion":1,"zorvikgames":[)"
                        R"({"game_icon_url":"https://img.example/carrom.png","game_name":"Car rom","game_playstore_url":""},)"
                        R"({"game_icon_url":"https://img.example/sky.png","game_name":"Carrom","game_playstore_url":""}]})");
    // "Car rom" without its space is "Carrom", so both games lead to Carrom.png and one file is
    // left.
    EXPECT_EQ(Icons(), Lines{"Carrom.png"});
}

TEST_F(PromotedGamesTest, AnEmptyListStillShowsTheButtonInTheGameSceneOnly) {
    const char* empty = R"({"adVersion":0,"zorvikgames":[]})";
    ASSERT_TRUE(Storage().Write("zorvikgames.json", empty));
    {
        auto run = Start(0, empty);
        EXPECT_TRUE(Items(*run).empty());
        // Ready means that the cached record could be read, not that it lists a game, so an empty
        // list still brings the button.
        EXPECT_TRUE(run->Firebase().isGamePromoReady);
        EXPECT_TRUE(run->Shown("ZorvikGamesButton"));
    }
    // The same cache in another scene: the record is loaded and ready, but the button is not
    // shown.
    auto other = Start(0, empty, "Tools");
    EXPECT_TRUE(other->Firebase().isGamePromoReady);
    EXPECT_FALSE(other->Shown("ZorvikGamesButton"));
    // The log is not cleared between the two starts, so the single line comes from the start in
    // the game scene.
    EXPECT_EQ(log.Count("Main scene loaded"), 1);
}

// More games than the panel shows: what its list's window leaves out cannot be tapped, and the
// wheel, a drag and the keyboard's focus reach every game, the last one included.
TEST_F(PromotedGamesTest, ALongListScrollsInsideThePanelAndEveryGameCanBeReached) {
    std::string root = R"({"adVersion":1,"zorvikgames":[)";
    for (int i = 0; i < 8; ++i)
        root += std::string(i ? "," : "") + R"({"game_icon_url":"","game_name":"Game )" + std::to_string(i) +
                R"(","game_playstore_url":"https://store.example/)" + std::to_string(i) + R"("})";
    root += "]}";
    // This run is a temporary and ends with the statement. It is there to fill the cache, from
    // which the next start builds the panel.
    Start(1, root);
    auto run = Start(1, root);
    run->Tap("ZorvikGamesButton");
    run->Settle(1);
    const auto items = Items(*run);
    ASSERT_EQ(items.size(), 8u);
    auto* list = run->Obj("GameList").GetComponent<engine::ScrollView>();
    const auto* window = run->Obj("GameList").GetComponent<engine::UIRect>();
    auto store = [&](int i) { return items[static_cast<size_t>(i)]->Child(2)->GetComponent<engine::UIRect>(); };
    auto tapStore = [&](int i) { return run->scene->Tap(engine::Scene::CanvasToReference(store(i)->CentreCanvas())); };
    // True only when both the top and the bottom edge of the store button lie in the list's
    // window, so a button cut by the border counts as not shown.
    auto shows = [&](int i) {
        const engine::Vec2 c = store(i)->CentreCanvas();
        const float h = store(i)->size.y / 2;
        return list->InWindow({c.x, c.y + h}) && list->InWindow({c.x, c.y - h});
    };
    // The panel keeps inside the screen, and the list inside the panel.
    const auto* dialog = run->Obj("PromoDialog").GetComponent<engine::UIRect>();
    // Canvas y grows upwards, so the centre plus half the height is the top edge and the centre
    // minus it the bottom edge. The window must not pass the dialog at either.
    EXPECT_LE(window->CentreCanvas().y + window->size.y / 2, dialog->CentreCanvas().y + dialog->size.y / 2);
    EXPECT_GE(window->CentreCanvas().y - window->size.y / 2, dialog->CentreCanvas().y - dialog->size.y / 2);
    EXPECT_TRUE(shows(0));
    ASSERT_FALSE(shows(5));
    EXPECT_EQ(tapStore(5), "ui:GamePromoPanel");  // below the window, the panel's shade takes it
    EXPECT_TRUE(run->dev.links.opened.empty());

    // The wheel over the list brings the last game up, where its button works.
    run->scene->QueueWheel({engine::Scene::CanvasToReference(window->CentreCanvas()), -30});
    run->Settle(1);
    // The list stops exactly at its largest offset. By then the first game has left the window and
    // the last one is wholly inside.
    EXPECT_FLOAT_EQ(list->Offset(), list->MaxOffset());
    EXPECT_FALSE(shows(0));
    ASSERT_TRUE(shows(7));
    EXPECT_EQ(tapStore(7), "ui:GameStoreButton");
    EXPECT_EQ(run->dev.links.opened, Lines{"https://store.example/7"});

    // A drag that starts on a store button scrolls the list and opens nothing.
    const engine::Vec2 from = engine::Scene::CanvasToReference(store(7)->CentreCanvas());
    const float before = list->Offset();
    // The press arrives twice, as a tap and as a pointer going down. The move that follows has to
    // keep the tap from reaching the store button.
    run->scene->QueueTap(from);
    run->scene->QueuePointer({engine::PointerEvent::Kind::Down, from});
    run->Settle(1);
    run->scene->QueuePointer({engine::PointerEvent::Kind::Move, {from.x, from.y + 150}});
    run->Settle(1);
    run->scene->QueuePointer({engine::PointerEvent::Kind::Up, {from.x, from.y + 150}});
    run->Settle(1);
    // The list follows the pointer one to one: moving it by 150 lowers the offset by 150.
    EXPECT_FLOAT_EQ(list->Offset(), before - 150);
    // The one link is that of the earlier tap on the last game, so the drag has added none.
    EXPECT_EQ(run->dev.links.opened.size(), 1u);

    // From the top, the keyboard's focus walks down the list and takes the list along to the last game.
    run->scene->QueueKey("home");
    run->Settle(1);
    EXPECT_FLOAT_EQ(list->Offset(), 0);
    KeyboardFocus& focus = *run->game.desktop.focus;
    // Each key press is settled on its own, so the focus moves and the list can follow before the
    // next press arrives.
    for (int i = 0; i < 9; ++i) {
        run->scene->QueueKey("down");
        run->Settle(1);
    }
    // Compares the button objects themselves, so the focus has to be on the last game's button and
    // not just on one that looks like it.
    EXPECT_EQ(focus.Focused(), store(7)->gameObject().GetComponent<engine::UIButton>());
    EXPECT_TRUE(shows(7));
    EXPECT_TRUE(run->Shown("KeyboardFocus"));
    run->scene->QueueKey("return");
    run->Settle(1);
    // The same link twice: first from the tap after the wheel, then from the return key on the
    // focused button.
    EXPECT_EQ(run->dev.links.opened, (Lines{"https://store.example/7", "https://store.example/7"}));
    // Opened again, the panel starts at the top of its list.
    run->Tap("PromoCloseButton");
    run->Tap("ZorvikGamesButton");
    // The keyboard had left the list at the last game, so an offset of 0 shows that opening the
    // panel sets it back.
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

// A game name and the icon file it must lead to. Where the file is nullptr, only the start of the
// made-up name is fixed.
struct NameCase {
    const char* name;
    const char* gameName;  // spaces already removed
    const char* file;      // nullptr: a made-up name
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class IconNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IconNameTest, KeepsASafeNameAndReducesAnyOtherToAPlainFileName) {
    // The name is worked out without a scene, a run or a storage folder, so a bare manager is
    // enough.
    FirebaseManager f;
    const std::string file = f.IconFileName(GetParam().gameName);
    if (GetParam().file) {
        EXPECT_EQ(file, GetParam().file);
    } else {
        // When no usable character is left, the file gets a made-up name that begins with "game-".
        EXPECT_EQ(file.rfind("game-", 0), 0u) << file;
    }
    // Holds for kept and made-up names alike: the storage must accept the name, and it must not
    // begin with a dot.
    EXPECT_TRUE(engine::FolderStorage::IsSafeName(file)) << file;
    EXPECT_NE(file.front(), '.');
}

// Slashes, backslashes, leading dots and bytes outside ASCII are dropped, while dots, hyphens and
// underscores inside a name stay. "../../x" becomes x.png and "/etc/passwd" becomes etcpasswd.png.
// The literal "\xC3\x9C" "ber" is in two parts because b and e are hexadecimal digits and would
// otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, IconNameTest,
    ::testing::Values(NameCase{"Plain", "SkyRun2", "SkyRun2.png"},
                      NameCase{"Punctuation", "Dice_Duel-3.1", "Dice_Duel-3.1.png"},
                      NameCase{"ParentFolders", "../../x", "x.png"}, NameCase{"Absolute", "/etc/passwd", "etcpasswd.png"},
                      NameCase{"Backslashes", "..\\..\\y", "y.png"}, NameCase{"LeadingDot", ".hidden", "hidden.png"},
                      NameCase{"OnlyDots", "..", nullptr}, NameCase{"Empty", "", nullptr},
                      NameCase{"NotAscii", "\xC3\x9C" "ber", "ber.png"},
                      NameCase{"NothingLeft", "\xE2\x98\x85\xE2\x98\x85", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromotedGamesTest, HostileNamesAndLinksFromTheDatabaseTouchNothingOutsideTheStorageFolder) {
    // The second piece uses the raw-string delimiter j because its text contains a closing bracket
    // followed by a quote, in alert(1), which would end a plain raw string too early.
    auto run = Start(1, R"({"adVersion":1,"zorvikgames":[)"
                        R"j({"game_icon_url":"https://img.example/sky.png","game_name":"../../../evil","game_playstore_url":"javascript:alert(1)"},)j"
                        R"({"game_icon_url":"file:///etc/passwd","game_name":"Local","game_playstore_url":"file:///etc/passwd"}]})");
    EXPECT_TRUE(FilesOutsideStorage().empty());
    // Only the first game leaves an icon, under the reduced name evil.png. The link of the second
    // is a file: address, so it is not handed to the downloader and no Local.png appears.
    EXPECT_EQ(Icons(), Lines{"evil.png"});
    EXPECT_EQ(run->downloader.requested, Lines{"https://img.example/sky.png"});

    run->Firebase().LoadDataFromLocalVersion();
    run->Firebase().ShowVeltoGames();
    run->Settle(1);
    const auto items = Items(*run);
    ASSERT_EQ(items.size(), 2u);
    // Only the file name is reduced. The label and the analytics event below carry the name as the
    // database gave it.
    EXPECT_EQ(items[0]->Child(1)->GetComponent<engine::UIText>()->text, "../../../evil");
    for (auto* item : items)
        run->scene->Tap(engine::Scene::CanvasToReference(item->Child(2)->GetComponent<engine::UIRect>()->CentreCanvas()));
    EXPECT_EQ(run->analytics.events, (Lines{"Zorvik_../../../evil", "Zorvik_Local"}));
    // Both buttons were tapped, as the two events prove, but neither a javascript: nor a file:
    // link is opened.
    EXPECT_TRUE(run->dev.links.opened.empty());
}

TEST(ZorvikGamesRecordTest, WritesCompactInFieldOrderAndReadsBackTheSame) {
    // A negative version and a game with three empty fields, which must be written out as they are
    // and not left out.
    const ZorvikGames games{-2, {{"https://i/a.png", "A b", "https://s/a"}, {"", "", ""}}};
    const std::string text = ToJsonText(games);
    EXPECT_EQ(text, R"({"adVersion":-2,"zorvikgames":[{"game_icon_url":"https://i/a.png","game_name":"A b",)"
                    R"("game_playstore_url":"https://s/a"},{"game_icon_url":"","game_name":"","game_playstore_url":""}]})");
    // Reading back gives an equal record, so a list can go through the cache without loss.
    EXPECT_EQ(ParseZorvikGames(text), games);
    // An empty list is written as [] and not dropped. The NoList case above shows that a record
    // without the list counts as unusable, so leaving it out would make the next start read the
    // database again.
    EXPECT_EQ(ToJsonText(ZorvikGames{7, {}}), R"({"adVersion":7,"zorvikgames":[]})");
}

}  // namespace
}  // namespace ludo::test
