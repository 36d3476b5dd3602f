/*
 * Records marker positions into position files and shows existing files as numbered markers.
 * Saving goes from the recorded objects through a JSON text to SaveJson; reading goes through
 * AuthoringResources, which passes the loaders' requests back to ReadJson, so both directions use
 * the recorder's own folder. The Read routines place one marker per interval, and Report keeps the
 * latest outcome. MarkerDrag lets the pointer move objects about, in steps of a hundredth of a
 * board unit.
 */
#include "tools/positions_recorder.hpp"

#include <cmath>
#include <system_error>

#include "engine/log.hpp"
#include "tools/grid_cell.hpp"
#include "tools/position_data.hpp"

namespace ludo {

// Positions are stored in the order of recordedObjects. With a wrong count nothing is changed or
// written; once the count is right, playerHomePosition keeps the new record even if the write then
// fails.
bool PositionsRecorder::SaveHomePositions() {
    const auto count = recordedObjects.size();
    if (count != kHomeSpots) {
        Report("Not saved: " + FileOf(fileName).string() + " needs exactly 4 home spots, and " +
                    std::to_string(count) + (count == 1 ? " object was" : " objects were") + " given");
        return false;
    }
    HomePositionsOnBoard record;
    record.homePositions.reserve(kHomeSpots);
    for (const engine::SceneObject* obj : recordedObjects) record.homePositions.emplace_back(obj->WorldPosition());
    playerHomePosition = record;
    return SaveJson(tools::ToPositionJson(playerHomePosition), fileName);
}

bool PositionsRecorder::SaveJson(const std::string& jsonString, const std::string& filename) {
    const std::filesystem::path file = FileOf(filename);
    // With an error code the folder test does not throw: a path that cannot be examined counts as
    // no folder.
    std::error_code ec;
    // The writer would make a missing folder; a recorder pointed at the wrong place must not.
    if (!std::filesystem::is_directory(folder, ec)) {
        Report("Not saved: the folder " + folder.string() + " does not exist");
        return false;
    }
    std::string error;
    if (!engine::WriteFileAtomically(file, jsonString, &error)) {
        Report("Not saved: " + error);
        return false;
    }
    Report("Saved " + file.string());
    return true;
}

std::optional<std::string> PositionsRecorder::ReadJson(const std::string& filename) {
    const std::filesystem::path file = FileOf(filename);
    auto text = engine::ReadWholeFile(file);
    if (!text) Report("Could not read " + file.string() + ": missing or unreadable");
    return text;
}

void PositionsRecorder::Report(std::string line) {
    // Logged first, because the next statement moves the text out of `line`.
    engine::Log(line);
    lastReport_ = std::move(line);
}

void PositionsRecorder::PlaceMarker(engine::Vec2 at, int number) {
    engine::SceneObject& marker = scene().Instantiate(gridCellTemplate);
    marker.localPosition = {at.x, at.y, 0};
    marker.rotation = 0;
    marker.SetName(std::to_string(number));
    // The label is optional: a template without a GridCell still gives a marker, known by its
    // object name.
    if (auto* cell = marker.GetComponentInChildren<GridCell>()) cell->SetGridIndex(number);
    markers_.push_back(&marker);
}

engine::Routine PositionsRecorder::ReadHomePositions() {
    AuthoringResources files(*this);
    auto record = LoadHomePositions(files, fileName);
    // ReadJson has already reported a file that could not be read.
    if (!record) co_return;
    if (auto problem = HomePositionsProblem(*record); !problem.empty()) {
        Report(FileOf(fileName).string() + " " + problem);
        co_return;
    }
    // Replaced only after the check, so a bad file leaves the previous record in place.
    playerHomePosition = std::move(*record);
    for (size_t i = 0; i < playerHomePosition.homePositions.size(); ++i) {
        PlaceMarker(playerHomePosition.homePositions[i].Position(), static_cast<int>(i));
        // The routine is suspended here between markers, so they appear one after another; the
        // loop looks up the size again on each pass.
        co_await engine::Wait(kMarkerInterval);
    }
}

engine::Routine PositionsRecorder::ReadMovablePositions() {
    AuthoringResources files(*this);
    auto record = LoadMovablePositions(files, fileName);
    if (!record) co_return;
    playerMovablePosition = std::move(*record);
    for (size_t g = 0; g < playerMovablePosition.movablePositions.size(); ++g) {
        PlaceMarker(playerMovablePosition.movablePositions[g].Position(), static_cast<int>(g));
        co_await engine::Wait(kMarkerInterval);
    }
}

engine::Routine PositionsRecorder::ReadMovablePositionsIndex() {
    AuthoringResources files(*this);
    // Two files are needed: the shared cell list, and the path under fileName whose entries are
    // indexes into that list.
    auto cells = LoadMovablePositions(files, kMovableBoardPositions);
    if (!cells) co_return;
    auto path = LoadPlayerPath(files, fileName);
    if (!path) co_return;
    // Checked as the board setup checks a path, so that no entry points past the cells.
    if (auto problem = PlayerPathProblem(*path, cells->movablePositions.size()); !problem.empty()) {
        Report(FileOf(fileName).string() + " " + problem);
        co_return;
    }
    // Both files have passed by now, so a bad path does not disturb the cells held before.
    playerMovablePosition = std::move(*cells);
    const auto& entries = path->movablePositionIndex;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The marker shows the step along the path, not the cell index. On the path
        // MakePositionData builds for corner 2, marker 0 stands on cell 13.
        PlaceMarker(playerMovablePosition.movablePositions[entries[i]].Position(), static_cast<int>(i));
        co_await engine::Wait(kMarkerInterval);
    }
}

std::optional<std::string> AuthoringResources::Text(const std::string& name) const {
    const std::string prefix = kPositionsFolder;
    // A name outside the positions folder yields nothing and no report. The prefix is cut off
    // because ReadJson takes names relative to the recorder's folder.
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return recorder_.ReadJson(name.substr(prefix.size()));
}

// Handles the frame's pointer events in order, so a press, a move and a release within one frame
// still work.
void MarkerDrag::Update() {
    if (!objects) return;
    for (const engine::PointerEvent& e : scene().PointerEvents()) {
        const engine::Vec2 at = engine::Scene::CanvasToWorld(engine::Scene::ReferenceToCanvas(e.reference));
        switch (e.kind) {
            case engine::PointerEvent::Kind::Down: {
                held_ = nullptr;
                // Starting from grabRadius leaves out objects farther away; `best` then shrinks to
                // the nearest so far. At equal distance the later object in the list wins.
                float best = grabRadius;
                for (engine::SceneObject* obj : *objects) {
                    const engine::Vec2 d = obj->WorldPosition() - at;
                    const float distance = std::hypot(d.x, d.y);
                    if (distance <= best) {
                        best = distance;
                        held_ = obj;
                    }
                }
                // Keeps the grabbed point under the pointer, so the object's centre does not jump
                // to it on the first move.
                if (held_) offset_ = held_->WorldPosition() - at;
                break;
            }
            case engine::PointerEvent::Kind::Move:
            case engine::PointerEvent::Kind::Up:
                if (held_) {
                    const engine::Vec2 to = at + offset_;
                    // Snaps to hundredths: 0.357 becomes 0.36.
                    held_->localPosition.x = std::round(to.x * 100) / 100;
                    held_->localPosition.y = std::round(to.y * 100) / 100;
                }
                // The release position has been applied above before the object is let go.
                if (e.kind == engine::PointerEvent::Kind::Up) held_ = nullptr;
                break;
        }
    }
}

}  // namespace ludo
