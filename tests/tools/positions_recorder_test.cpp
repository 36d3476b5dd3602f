/*
 * Checks the recorder that saves four home spots to JSON and shows position files as numbered
 * markers, and the dragging that moves spots before they are saved. The fixture gives every test a
 * new folder with a PositionsData folder inside, where files are written by hand or by the
 * recorder. Saving is immediate, but the display routines place their markers over time, so a test
 * must advance the scene before it counts them. Files that cannot be used must leave a log line
 * and no marker.
 */
#include "tools/positions_recorder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "fresh_folder.hpp"
#include "engine/engine.hpp"
#include "tools/grid_cell.hpp"
#include "tools/position_data.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

// A recorder on a headless scene, working on PositionsData/ in a fresh folder.
class RecorderTest : public testing::Test {
protected:
    // The folder and template are set before the scene begins. The scene owns the recorder, so the
    // pointer is good only as long as the scene.
    void SetUp() override {
        root = test::FreshFolder("recorder");
        ASSERT_FALSE(root.empty());
        fs::create_directory(root / "PositionsData");
        recorder = &scene.CreateObject("PositionsRecorder").AddComponent<PositionsRecorder>();
        recorder->folder = root / "PositionsData";
        recorder->gridCellTemplate = MakeGridCellTemplate(GameTheme::Bright, "Default");
        scene.Begin();
    }
    void TearDown() override { fs::remove_all(root); }

    // Binary mode keeps the bytes as given on every platform, and the temporary stream closes at
    // the end of the statement, so the file is complete on return.
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(root / "PositionsData" / (name + ".json"), std::ios::binary) << text;
    }
    // A missing file gives a text that no JSON equals, so a comparison fails with a readable
    // message.
    std::string FileText(const std::string& name) {
        return engine::ReadWholeFile(root / "PositionsData" / (name + ".json")).value_or("(missing)");
    }
    // The depth of 0.5 must not find its way into the file, which holds only x and y.
    engine::SceneObject& Object(engine::Vec2 at) {
        auto& obj = scene.CreateObject("Spot");
        obj.localPosition = {at.x, at.y, 0.5f};
        return obj;
    }
    // Runs a display routine to its end.
    void Show(engine::Routine routine, double seconds) {
        // The time must cover the whole display: the first marker comes at once and the others
        // half a second apart, so four need 1.5 seconds.
        recorder->StartRoutine(std::move(routine));
        scene.Advance(seconds);
    }
    std::vector<engine::Vec2> MarkerPoints() const {
        std::vector<engine::Vec2> out;
        for (const auto* m : recorder->Markers()) out.push_back(m->WorldPosition());
        return out;
    }
    // Name and caption must both equal the marker's place in the list, and markers hang directly
    // from the scene's root.
    void ExpectNumberedInOrder() const {
        const auto& markers = recorder->Markers();
        for (size_t i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i]->Name(), std::to_string(i));
            EXPECT_EQ(markers[i]->GetComponent<GridCell>()->gridIndex->text, std::to_string(i));
            EXPECT_EQ(markers[i]->Parent(), &scene.Root());
        }
    }

    fs::path root;
    engine::HeadlessDevices devices;
    engine::Scene scene{devices.Get()};
    engine::LogCapture logs;
    PositionsRecorder* recorder = nullptr;
};

TEST_F(RecorderTest, FourRecordedSpotsReadBackThroughTheDisplayAndTheGamesLoaderInOrder) {
    const std::vector<engine::Vec2> spots{{-1.89f, -1.35f}, {-1.2f, -1.35f}, {-1.89f, -2.01f}, {0.07f, 2}};
    for (auto at : spots) recorder->recordedObjects.push_back(&Object(at));
    recorder->fileName = "01";
    // Five points, longer than the four that replace them, so a file not cut to its new length
    // would show leftovers.
    WriteFile("01", R"({"homePositions":[{"x":9,"y":9},{"x":9,"y":9},{"x":9,"y":9},{"x":9,"y":9},{"x":9,"y":9}]})");
    ASSERT_TRUE(recorder->SaveHomePositions());
    // Compact, keys in order, the old content gone.
    EXPECT_EQ(FileText("01"),
              R"({"homePositions":[{"x":-1.89,"y":-1.35},{"x":-1.2,"y":-1.35},{"x":-1.89,"y":-2.01},{"x":0.07,"y":2.0}]})");

    Show(recorder->ReadHomePositions(), 2.5);
    ASSERT_EQ(MarkerPoints().size(), 4u);
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_NEAR(MarkerPoints()[i].x, spots[i].x, 1e-5) << i;
        EXPECT_NEAR(MarkerPoints()[i].y, spots[i].y, 1e-5) << i;
    }
    ExpectNumberedInOrder();

    // The game's loader starts from the folder above PositionsData and is given the bare name, so
    // this also checks that the recorder saves where the game looks.
    engine::FolderResources game(root);
    auto loaded = LoadHomePositions(game, "01");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->homePositions.size(), 4u);
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_FLOAT_EQ(loaded->homePositions[i].x, spots[i].x) << i;
        EXPECT_FLOAT_EQ(loaded->homePositions[i].y, spots[i].y) << i;
    }
}

TEST_F(RecorderTest, SavingNeedsExactlyFourSpotsAndAnExistingFolder) {
    const std::string old = R"({"homePositions":[{"x":1,"y":1},{"x":2,"y":2},{"x":3,"y":3},{"x":4,"y":4}]})";
    struct Case {
        const char* what;
        int objects;
        bool folderMissing;
        const char* report;
    };
    // The last case has the right number of objects, so only the folder can be the reason for its
    // refusal.
    for (const Case c : {Case{"five objects", 5, false, "5 objects were given"}, {"three objects", 3, false, "3 objects were given"},
                         {"none", 0, false, "0 objects were given"}, {"no folder", 4, true, "does not exist"}}) {
        SCOPED_TRACE(c.what);
        // Put back each time, since a case may have pointed it elsewhere; WriteFile does not
        // follow this field.
        recorder->folder = root / "PositionsData";
        WriteFile("02", old);
        recorder->recordedObjects.clear();
        for (int i = 0; i < c.objects; ++i) recorder->recordedObjects.push_back(&Object({0.1f * i, 0}));
        recorder->fileName = "02";
        if (c.folderMissing) recorder->folder = root / "Elsewhere";
        EXPECT_FALSE(recorder->SaveHomePositions());
        EXPECT_NE(recorder->LastReport().find(c.report), std::string::npos) << recorder->LastReport();
        // The log is not cleared between cases, which works because each case expects a different
        // report.
        EXPECT_TRUE(logs.Contains(c.report));
        EXPECT_EQ(FileText("02"), old);
        // Saving must not create the folder it was missing.
        EXPECT_FALSE(fs::exists(root / "Elsewhere"));
    }
}

TEST_F(RecorderTest, APathIsNumberedByPathIndexWhateverItsCells) {
    // 60 cells, the path visiting them from the end backwards.
    MovablePositionsOnBoard cells;
    for (int g = 0; g < 60; ++g) cells.movablePositions.emplace_back(engine::Vec2{0.1f * g, -0.05f * g});
    WriteFile(kMovableBoardPositions, tools::ToPositionJson(cells));
    PlayerPath path;
    // Step 0 is cell 59 and step 56 is cell 3, so numbering the markers by cell instead of by step
    // would fail.
    for (int p = 0; p < 57; ++p) path.movablePositionIndex.push_back(59 - p);
    WriteFile("3", tools::ToPositionJson(path));
    recorder->fileName = "3";
    Show(recorder->ReadMovablePositionsIndex(), 57 * 0.5);
    ASSERT_EQ(recorder->Markers().size(), 57u);
    ExpectNumberedInOrder();
    for (int p = 0; p < 57; ++p) {
        const engine::Vec2 cell = cells.movablePositions[59 - p].Position();
        EXPECT_NEAR(MarkerPoints()[p].x, cell.x, 1e-5) << p;
        EXPECT_NEAR(MarkerPoints()[p].y, cell.y, 1e-5) << p;
    }
}

TEST_F(RecorderTest, MarkersComeOneEveryHalfSecondAndAFivePointFileShowsFive) {
    WriteFile("04", R"({"homePositions":[{"x":0,"y":0},{"x":1,"y":0},{"x":2,"y":0},{"x":3,"y":0},{"x":4,"y":0}]})");
    recorder->fileName = "04";
    recorder->StartRoutine(recorder->ReadHomePositions());
    EXPECT_EQ(recorder->Markers().size(), 1u);  // the first at once
    // Just short of the half second; the next advance brings the total to 0.55, past the second
    // marker's time but not the third's.
    scene.Advance(0.45);
    EXPECT_EQ(recorder->Markers().size(), 1u);
    scene.Advance(0.1);
    EXPECT_EQ(recorder->Markers().size(), 2u);
    // The fifth marker is due at 2 seconds. Showing accepts five points although saving insists on
    // four.
    scene.Advance(3);
    ASSERT_EQ(recorder->Markers().size(), 5u);
    ExpectNumberedInOrder();
    EXPECT_NEAR(MarkerPoints()[4].x, 4, 1e-6);
}

TEST_F(RecorderTest, AllCellsAreNumberedByGlobalIndex) {
    const auto data = tools::MakePositionData();
    WriteFile(kMovableBoardPositions, tools::ToPositionJson(data.movable));
    recorder->fileName = kMovableBoardPositions;
    // The last of the 76 markers is due at 37.5 seconds, half a second before this ends.
    Show(recorder->ReadMovablePositions(), 76 * 0.5);
    ASSERT_EQ(recorder->Markers().size(), 76u);
    ExpectNumberedInOrder();
    EXPECT_NEAR(MarkerPoints()[13].x, data.movable.movablePositions[13].x, 1e-6);
}

TEST_F(RecorderTest, AFileThatCannotBeShownPlacesNoMarker) {
    struct Case {
        const char* what;
        const char* cells;  // MovableBoardPositions, or null for none
        const char* file;   // the file asked for, or null for none
        bool path;
    };
    const char* twoCells = R"({"movablePositions":[{"x":0,"y":0},{"x":1,"y":1}]})";
    // 57 cells and a path over them with its last entry changed.
    MovablePositionsOnBoard many;
    // Valid indices are 0 to 56, so the paths ending in 57 and -1 miss by one on either side.
    for (int g = 0; g < 57; ++g) many.movablePositions.emplace_back(engine::Vec2{0.1f * g, 0});
    const std::string cellsText = tools::ToPositionJson(many);
    const char* cells57 = cellsText.c_str();
    std::vector<std::string> paths;
    // The returned pointer refers to a string kept in paths, which must therefore outlive the
    // cases.
    auto Path57 = [&paths](int last) {
        PlayerPath p;
        for (int i = 0; i < 56; ++i) p.movablePositionIndex.push_back(i);
        p.movablePositionIndex.push_back(last);
        paths.push_back(tools::ToPositionJson(p));
        return paths.back().c_str();
    };
    // Without the room set aside, a second Path57 call could move the strings and leave the first
    // pointer dangling.
    paths.reserve(4);
    for (const Case c : {Case{"missing home file", nullptr, nullptr, false},
                         {"damaged home file", nullptr, R"({"homePositions":[{"x":0}]})", false},
                         {"three home spots", nullptr, R"({"homePositions":[{"x":0,"y":0},{"x":1,"y":0},{"x":2,"y":0}]})", false},
                         {"short path", twoCells, R"({"movablePositionIndex":[0,1,1,0]})", true},
                         {"missing cells", nullptr, R"({"movablePositionIndex":[0,1]})", true},
                         {"path beyond the cells", cells57, Path57(57), true},
                         {"negative path entry", cells57, Path57(-1), true}}) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, or a cells file from an earlier one would hide that it is
        // missing.
        fs::remove_all(root / "PositionsData");
        fs::create_directory(root / "PositionsData");
        if (c.cells) WriteFile(kMovableBoardPositions, c.cells);
        if (c.file) WriteFile("x", c.file);
        recorder->fileName = "x";
        // Cleared so that the line found below comes from this case.
        logs.Clear();
        // Two seconds are plenty, as a display that wrongly started would place its first marker
        // at once.
        Show(c.path ? recorder->ReadMovablePositionsIndex() : recorder->ReadHomePositions(), 2);
        EXPECT_TRUE(recorder->Markers().empty());
        EXPECT_FALSE(logs.Lines().empty());
    }
}

TEST_F(RecorderTest, DraggingCarriesTheNearestSpotToHundredthsOfAUnit) {
    auto& a = Object({-1.89f, -1.35f});
    auto& b = Object({-1.35f, -1.35f});
    recorder->recordedObjects = {&a, &b};
    auto& drag = scene.CreateObject("Drag").AddComponent<MarkerDrag>();
    // The drag works on the recorder's own list, so the spots it moves are the ones a save would
    // write.
    drag.objects = &recorder->recordedObjects;
    // Queued pointer events are in reference coordinates, so world points go through the canvas
    // first.
    auto reference = [](engine::Vec2 world) { return engine::Scene::CanvasToReference(engine::Scene::WorldToCanvas(world)); };
    using P = engine::PointerEvent::Kind;
    auto pointer = [&](P kind, engine::Vec2 world) {
        // One frame for each event, so that press, move and release are handled apart.
        scene.QueuePointer({kind, reference(world)});
        scene.Step(1.0 / 60);
    };
    // Pressed a little off b's centre: b moves by the pointer's travel, not onto the pointer.
    pointer(P::Down, {-1.30f, -1.35f});
    EXPECT_EQ(drag.Held(), &b);
    pointer(P::Move, {-0.80f, -1.00f});
    pointer(P::Up, {0.20f, 0.523f});
    EXPECT_EQ(drag.Held(), nullptr);
    // The pointer travels 1.5 across, from -1.30 to 0.20, taking b from -1.35 to 0.15. Upwards it
    // travels 1.873, which gives 0.523, rounded to 0.52. The release point counts too, not just
    // the last move.
    EXPECT_NEAR(b.localPosition.x, 0.15f, 1e-6);
    EXPECT_NEAR(b.localPosition.y, 0.52f, 1e-6);
    EXPECT_NEAR(a.localPosition.x, -1.89f, 1e-6);
    // A press far from every spot moves nothing.
    pointer(P::Down, {2, 2});
    pointer(P::Move, {1, 1});
    EXPECT_EQ(drag.Held(), nullptr);
    EXPECT_NEAR(a.localPosition.x, -1.89f, 1e-6);
    EXPECT_NEAR(b.localPosition.x, 0.15f, 1e-6);
}

}  // namespace
}  // namespace ludo
