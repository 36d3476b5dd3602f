#pragma once
// The position recorder: records the positions of laid-out objects as a home-spot file, and shows
// a home-spot file, the all-cells file or one path as numbered markers placed one every half
// second, so that a designer can see whether the numbers sit on the right cells in the right order.
//
// It works on the authoring files, `folder`/NAME.json, in world coordinates: record and show with
// the board at the origin, unturned and at scale 1, where world and board units agree.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/scene.hpp"

namespace ludo {

class PositionsRecorder : public engine::Component {
public:
    static constexpr double kMarkerInterval = 0.5;  // seconds between markers
    static constexpr int kHomeSpots = 4;

    std::string fileName;                            // resource name: 01..04, 1..4, MovableBoardPositions
    engine::ObjectTemplate gridCellTemplate;         // the marker: an object with a GridCell
    std::vector<engine::SceneObject*> recordedObjects;  // in the order of the home spots
    std::filesystem::path folder = "PositionsData";  // the authoring folder

    HomePositionsOnBoard playerHomePosition;
    MovablePositionsOnBoard playerMovablePosition;

    // Writes the world x and y of the four recorded objects as the home-spot file `fileName`. With
    // more or fewer than four objects nothing is written and the file keeps its content: a home-spot
    // file has exactly one spot per piece, and (0, 0) in place of a missing one would put a piece in
    // the board's centre. False, with one log line, when nothing was written.
    bool SaveHomePositions();
    // The text as the whole new content of `folder`/filename.json (written safely, in one piece);
    // false, with one log line, when the folder is missing or the file cannot be written.
    bool SaveJson(const std::string& jsonString, const std::string& filename);
    // The whole text of `folder`/filename.json; nothing, with one log line, when it cannot be read.
    std::optional<std::string> ReadJson(const std::string& filename);

    // Display routines: each stops before its first marker, with one log line, when its file is
    // missing, malformed, or one the board setup would refuse (a home-spot file with fewer than four
    // spots, a path that is not 57 of the board's cells).
    engine::Routine ReadHomePositions();
    engine::Routine ReadMovablePositions();
    engine::Routine ReadMovablePositionsIndex();

    // The last line the recorder logged about saving or reading (what a designer sees on screen).
    const std::string& LastReport() const { return lastReport_; }

    // The markers placed so far, in order.
    const std::vector<engine::SceneObject*>& Markers() const { return markers_; }

    // The authoring file of a resource name.
    std::filesystem::path FileOf(const std::string& name) const { return folder / (name + ".json"); }

private:
    void PlaceMarker(engine::Vec2 at, int number);
    void Report(std::string line);

    std::string lastReport_;

    std::vector<engine::SceneObject*> markers_;
};

// The authoring folder as the game's resource store, so that the recorder reads position data the
// way the board setup does: "PositionsData/NAME" is the file NAME.json of the folder, read through
// the recorder's ReadJson.
class AuthoringResources : public engine::IResources {
public:
    explicit AuthoringResources(PositionsRecorder& recorder) : recorder_(recorder) {}
    std::optional<std::string> Text(const std::string& name) const override;

private:
    PositionsRecorder& recorder_;
};

// Drags recorded objects with the pointer: a press within `grabRadius` of one picks the nearest,
// moves carry it (its position kept to hundredths of a board unit), the release drops it. The
// objects must be at the top level of the scene, where their local position is their world one.
class MarkerDrag : public engine::Component {
public:
    std::vector<engine::SceneObject*>* objects = nullptr;
    float grabRadius = 0.25f;  // board units
    void Update() override;
    engine::SceneObject* Held() const { return held_; }

private:
    engine::SceneObject* held_ = nullptr;
    engine::Vec2 offset_;
};

}  // namespace ludo
