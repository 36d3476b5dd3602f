// A new board: seat colours, board turn, dice, pieces and names, clearing, bad resources, screen fit.
#include <gtest/gtest.h>

#include <array>

#include "online/clients/ad_client.hpp"
#include "online/clients/analytics_client.hpp"
#include "online/ad_manager.hpp"
#include "online/firebase_manager.hpp"
#include "online/service_fakes.hpp"
#include "rules_fixture.hpp"

namespace ludo::testing {
namespace {

// One row of the seating rules. The user's colour decides both the table and the turn: in these
// rows the turn is 90 degrees times the colour's index, so Yellow, index 3, gives 270.
struct SeatCase {
    PlayerColor user;
    PlayerCount count;
    // Colour index by seat, the user's first. With two seats the second entry is the colour two
    // steps on, such as Blue 1 then 3. The entries beyond the seat count have no player but are
    // still compared.
    std::array<int, 4> table;
    float turn;                   // degrees
    std::array<bool, 4> diceShown;  // by corner
};

class SeatTableTest : public RulesFixture, public ::testing::WithParamInterface<SeatCase> {};

// Starts a Dark game for the row and checks what setup left behind against position data loaded
// afresh from the source folder, so a seat given another corner's home spots or path fails here.
TEST_P(SeatTableTest, ColoursTurnDiceAndCornersFollowTheSeatTable) {
    const SeatCase& c = GetParam();
    StartGame(c.count, GameType::Local, c.user, GameTheme::Dark);
    const BoardArt art = DefaultBoardArt();

    EXPECT_EQ(setup().pieceColorSpritesIndex, c.table);
    EXPECT_FLOAT_EQ(board.boardPicture->rotation, c.turn);
    EXPECT_FLOAT_EQ(setup().gameObject().rotation, 0.0f);  // only the picture turns
    for (int corner = 1; corner <= 4; ++corner)
        EXPECT_EQ(board.dice[corner - 1]->ActiveSelf(), c.diceShown[corner - 1]) << "die of corner " << corner;

    for (int s = 0; s < seats; ++s) {
        const int corner = CornerOf(s, seats);
        // The die carries the seat number, not the corner: with two seats, seat 1 sits at corner 3
        // and its die still has ID 1. Rolls by seat depend on this.
        EXPECT_EQ(DieOf(s).diceID, s);
        const auto home = *LoadHomePositions(folder, HomeResourceName(corner));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ColorPicture(s, k).sprite, art.Piece(GameTheme::Dark, static_cast<PlayerColor>(c.table[s])));
            EXPECT_EQ(PieceObject(s, k).localPosition.xy(), home.homePositions[k].Position());
            EXPECT_EQ(Piece(s, k).playerID, s);
            EXPECT_EQ(Piece(s, k).pieceID, k);
        }
        // The seat walks its own corner's path: its start cell is the corner's start.
        EXPECT_EQ(GlobalOf(s, 0), 13 * (corner - 1));
    }
}

// Two-seat rows expect dice at corners 1 and 3, because CornerOf puts seat 1 opposite seat 0.
// Three seats fill corners 1 to 3 and leave the die of corner 4 hidden.
INSTANTIATE_TEST_SUITE_P(
    Seats, SeatTableTest,
    ::testing::Values(SeatCase{PlayerColor::Yellow, PlayerCount::Four, {3, 0, 1, 2}, 270, {true, true, true, true}},
                      SeatCase{PlayerColor::Blue, PlayerCount::Two, {1, 3, 2, 0}, 90, {true, false, true, false}},
                      SeatCase{PlayerColor::Green, PlayerCount::Three, {2, 3, 0, 1}, 180, {true, true, true, false}},
                      SeatCase{PlayerColor::Red, PlayerCount::Two, {0, 2, 1, 3}, 0, {true, false, true, false}},
                      SeatCase{PlayerColor::Yellow, PlayerCount::Two, {3, 1, 0, 2}, 270, {true, false, true, false}},
                      SeatCase{PlayerColor::Blue, PlayerCount::Three, {1, 2, 3, 0}, 90, {true, true, true, false}}));

// Pieces can be found by name, seat digit first: Piece13 is seat 1's fourth piece. The lookup must
// reach the same object that the setup hands out by seat and number.
TEST_F(RulesFixture, PiecesAreNamedBySeatAndNumberUnderTheBoardSetup) {
    StartGame(PlayerCount::Two);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k) {
            const std::string name = "Piece" + std::to_string(s) + std::to_string(k);
            engine::SceneObject* obj = scene->Find(name);
            ASSERT_NE(obj, nullptr) << name;
            EXPECT_EQ(obj->Parent(), board.boardSetupObject);
            EXPECT_EQ(obj, &PieceObject(s, k));
        }
    // Only seats 0 and 1 exist in this game, so there is no piece for seat 2 and the setup object
    // has exactly 2 x 4 children.
    EXPECT_EQ(scene->Find("Piece20"), nullptr);
    EXPECT_EQ(board.boardSetupObject->ChildCount(), 8);

    // The rules engine lists seat 0's pieces, then seat 1's (the opposite corner).
    ASSERT_EQ(logic().GlobalPieces().size(), 8u);
    // Position i maps to seat i / 4 and piece i % 4, so entry 5 must be seat 1's piece 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(logic().GlobalPieces()[i], &PieceObject(i / 4, i % 4));

    Home();
    StartGame(PlayerCount::Four);
    EXPECT_NE(scene->Find("Piece33"), nullptr);
}

// The game is against bots, yet seat 0 is expected to wait for a person's tap. The other dice stay
// visible in their hidden colour with the collider off, so only one die can be rolled.
TEST_F(RulesFixture, ANewGameLightsOnlySeatZerosDieAndStartsItsPulse) {
    StartGame(PlayerCount::Four, GameType::WithBot);
    GameDice& die0 = DieOf(0);
    EXPECT_TRUE(DieTappable(0));
    EXPECT_EQ(die0.diceObject->GetComponent<engine::SpriteRenderer>()->color, die0.normalColor);
    EXPECT_TRUE(scene->tweens().IsTweening(*die0.zorvikIconObject));
    for (int s = 1; s < 4; ++s) {
        EXPECT_FALSE(DieTappable(s));
        EXPECT_EQ(DieOf(s).diceObject->GetComponent<engine::SpriteRenderer>()->color, DieOf(s).hiddenColor);
        EXPECT_TRUE(DieOf(s).zorvikIconObject->ActiveSelf());
    }
}

TEST_F(RulesFixture, HomeThenANewGameStartsUnturnedAndFresh) {
    StartGame(PlayerCount::Two, GameType::Local, PlayerColor::Blue, GameTheme::Bright);
    const engine::SceneObject* oldPiece = &PieceObject(0, 0);
    // Seat 0 leaves home and passes the turn to seat 1.
    Draws({1, 3});
    // The draw is 1, but all pieces are at home, so the face is 6 and the tapped piece leaves.
    // That six keeps the turn, and the 3 drawn next moves the only piece that is out without a
    // tap, which ends the turn.
    TapDie(0);
    Advance(1.1);
    TapPiece(0, 0);
    Settle();
    TapDie(0);
    Settle();
    ASSERT_EQ(logic().TurnIndex(), 1);

    Home();
    for (auto* die : board.dice) EXPECT_FALSE(die->ActiveSelf());
    EXPECT_FLOAT_EQ(board.boardPicture->rotation, 0.0f);
    EXPECT_TRUE(logic().GlobalPieces().empty());

    StartGame(PlayerCount::Four, GameType::Local, PlayerColor::Green, GameTheme::Dark);
    EXPECT_FLOAT_EQ(board.boardPicture->rotation, 180.0f);  // not 90 + 180
    // Entry 1 of the board art is the picture expected for the Dark theme; the first game used
    // Bright, so a picture kept from it would show here.
    EXPECT_EQ(board.boardPicture->GetComponent<engine::SpriteRenderer>()->sprite, DefaultBoardArt().board[1]);
    EXPECT_EQ(ColorPicture(0, 0).sprite, DefaultBoardArt().Piece(GameTheme::Dark, PlayerColor::Green));
    EXPECT_EQ(logic().TurnIndex(), 0);
    EXPECT_TRUE(DieTappable(0));
    EXPECT_TRUE(logic().WinnerIndexList().empty());
    EXPECT_TRUE(logic().ContinuesSixDiceList().empty());
    ASSERT_EQ(logic().GlobalPieces().size(), 16u);
    for (auto* p : logic().GlobalPieces()) EXPECT_NE(p, oldPiece);
}

// Home also cancels tweens and clears the rules data. Here only the board is cleared, in the
// middle of a roll, so this call by itself must drop the work the rules engine has scheduled;
// otherwise callbacks would run for pieces that are gone.
TEST_F(RulesFixture, ClearingTheBoardAloneStopsTheGame) {
    StartGame(PlayerCount::Two);
    TapDie(0);
    ASSERT_GT(Pending(), 0);
    setup().ClearGameBoard();
    EXPECT_EQ(Pending(), 0);
    setup().ClearGameBoard();  // a second clear finds nothing to destroy
    EXPECT_EQ(board.boardSetupObject->ChildCount(), 0);
}

// The count must seat a player at the corner whose data is spoiled, or the setup might never read
// it: path 3 is tested with two seats because they use corners 1 and 3.
struct BadResourceCase {
    const char* name;
    const char* resource;  // replaced, or removed when text is null
    const char* text;
    PlayerCount count;
};

class BadResourceTest : public RulesFixture, public ::testing::WithParamInterface<BadResourceCase> {};

// Setup must check its data before it changes anything. Every check after StartGame looks for a
// trace of a half-built game: pieces, shown dice, a turned picture, a sent event or scheduled
// work.
TEST_P(BadResourceTest, AbandonsTheSetupWithOneLogLineAndNoBoard) {
    const BadResourceCase& c = GetParam();
    engine::MemoryResources memory;
    std::vector<std::string> names{kMovableBoardPositions};
    for (int n = 1; n <= 4; ++n) names.push_back(HomeResourceName(n)), names.push_back(PathResourceName(n));
    // Copies the cell table and all home and path data into memory, so that exactly one resource
    // differs from the good set.
    for (const auto& n : names) memory.texts[kPositionsFolder + n] = *folder.Text(kPositionsFolder + n);
    const std::string key = std::string(kPositionsFolder) + c.resource;
    if (c.text) {
        memory.texts[key] = c.text;
    } else {
        memory.texts.erase(key);
    }
    MakeScene(&memory);
    auto& services = scene->CreateObject("Services");
    auto& analytics = services.AddComponent<FirebaseManager>();
    RecordingAnalytics events;
    analytics.analytics = &events;
    scene->Step(1.0 / 60.0);  // wakes the services component
    // Drops what building the scene and waking the services may have logged, so the count below
    // covers StartGame alone.
    log.Clear();

    // Blue would turn the picture by 90 degrees, which makes the later check for 0 meaningful;
    // with Red it would hold even after a partial setup.
    StartGame(c.count, GameType::Local, PlayerColor::Blue);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(board.boardSetupObject->ChildCount(), 0);
    for (auto* die : board.dice) EXPECT_FALSE(die->ActiveSelf());
    EXPECT_FLOAT_EQ(board.boardPicture->rotation, 0.0f);
    EXPECT_TRUE(logic().GlobalPieces().empty());
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(scene->scheduler().Count(), 0);

    // The next game with good data is whole.
    scene->Destroy(services);
    // Replaces the scene and points the devices back at the folder resources, which also ends the
    // use of the local memory object before it goes out of scope.
    MakeScene();
    StartGame(c.count);
    EXPECT_EQ(board.boardSetupObject->ChildCount(), 4 * static_cast<int>(c.count));
}

// The rows fail at different depths: absent text, broken JSON, and JSON that parses but holds
// wrong data. PathOffTheBoard has the full 57 entries, for indices 0 to 56, so only the range of
// its last value, 999, can get it rejected.
INSTANTIATE_TEST_SUITE_P(
    Resources, BadResourceTest,
    ::testing::Values(BadResourceCase{"MissingPath", "3", nullptr, PlayerCount::Two},
                      BadResourceCase{"MalformedHome", "04", "{\"homePositions\": [", PlayerCount::Four},
                      BadResourceCase{"MissingCells", "MovableBoardPositions", nullptr, PlayerCount::Three},
                      BadResourceCase{"ShortPath", "2", "{\"movablePositionIndex\": [13, 14, 15]}", PlayerCount::Three},
                      BadResourceCase{"PathOffTheBoard", "1",
                                      "{\"movablePositionIndex\": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,"
                                      "20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,"
                                      "45,46,47,48,49,50,52,53,54,55,56,999]}",
                                      PlayerCount::Two},
                      BadResourceCase{"ThreeHomeSpots", "01",
                                      "{\"homePositions\": [{\"x\":0,\"y\":0},{\"x\":0,\"y\":0},{\"x\":0,\"y\":0}]}",
                                      PlayerCount::Two}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, ANewGameSendsItsChoicesAsOneEventAndAsksForAnInterstitial) {
    auto& services = scene->CreateObject("Services");
    auto& firebase = services.AddComponent<FirebaseManager>();
    auto& ads = services.AddComponent<AdManager>();
    RecordingAnalytics events;
    test::FakeAdNetwork network;
    // The fakes are attached before the step that wakes the components, so nothing runs without
    // them.
    firebase.analytics = &events;
    ads.adClient = &network;
    scene->Step(1.0 / 60.0);
    ads.InitializeAdMob("app", kTestBannerUnit, kTestInterstitialUnit);
    // Marks the newest ad as loaded before the game starts; its show count is then expected to be
    // 1.
    network.made.back()->loaded = true;

    StartGame(PlayerCount::Three, GameType::Local, PlayerColor::Yellow, GameTheme::Dark);
    // The event joins theme, game type, seat count and colour in that order. Comparing the whole
    // list also proves that one game sends one event.
    EXPECT_EQ(events.events, std::vector<std::string>{"Dark_Local_Three_Yellow"});
    EXPECT_EQ(network.made.back()->shows, 1);
    Home();
    StartGame(PlayerCount::Four, GameType::WithBot, PlayerColor::Red, GameTheme::Bright);
    EXPECT_EQ(events.events.back(), "Bright_WithBot_Four_Red");
}

// The expected scale is the screen's width over height, divided by 480/854. For 1080 x 2340 that
// is 0.4615 / 0.5621 = 0.8212. For 1080 x 1920 it would be about 1.0008, above 1, so the board is
// left alone.
struct FitCase {
    int width, height;
    float scale;  // 0: left as the scene set it
};

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, ShrinksTheBoardOnlyOnNarrowerScreens) {
    engine::HeadlessDevices devices;
    engine::Devices d = devices.Get();
    // The size goes into this copy of the devices before the scene is built from it.
    d.screenWidth = GetParam().width;
    d.screenHeight = GetParam().height;
    engine::Scene scene(d);
    app::BoardObjects board = app::BuildBoard(scene);
    // A known starting scale lets the test tell an untouched board from a fitted one.
    board.gameplayBoard->localScale = {1, 1, 1};
    scene.Step(1.0 / 60.0);
    const engine::Vec3 s = board.gameplayBoard->localScale;
    if (GetParam().scale == 0) {
        EXPECT_EQ(s, (engine::Vec3{1, 1, 1}));
    } else {
        EXPECT_NEAR(s.x, GetParam().scale, 1e-4);
        EXPECT_NEAR(s.y, GetParam().scale, 1e-4);
        // A fitted board has z 0, an untouched one keeps 1. This is what tells them apart at 480 x
        // 854, where the fitted x and y are also 1.
        EXPECT_EQ(s.z, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(FitCase{720, 1280, 0}, FitCase{480, 854, 1.0f}, FitCase{1080, 2340, 0.8212f},
                                           FitCase{1080, 1920, 0}));

}  // namespace
}  // namespace ludo::testing
