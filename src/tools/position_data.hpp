#pragma once
// Builds the board's position data from its geometry: 15 x 15 cells of 0.36 board units centred
// on (0, 0), 52 shared-track cells numbered clockwise from corner 1's start cell, then each
// corner's five home-column cells and its destination (76 cells in all).
#include <array>
#include <filesystem>
#include <string>

#include "board_data/positions.hpp"

namespace ludo::tools {

inline constexpr int kTrackCells = 52;
inline constexpr int kCellCount = 76;
inline constexpr int kPathLength = 57;

struct GridCell {
    int col = 0;  // 0 left
    int row = 0;  // 0 top
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The grid cell of every global index, 0..75.
std::array<GridCell, kCellCount> CellGrid();
// The centre of a grid cell, in board units (the float nearest the decimal value).
engine::Vec2 CellCentre(GridCell cell);

struct PositionData {
    MovablePositionsOnBoard movable;
    std::array<HomePositionsOnBoard, 4> homes;  // index: corner - 1
    std::array<PlayerPath, 4> paths;            // index: corner - 1
};

PositionData MakePositionData();

// Compact JSON in key order, each coordinate written as the shortest decimal that reads back as
// the same float (0.36, not 0.36000001430511475).
std::string ToPositionJson(const HomePositionsOnBoard& record);
std::string ToPositionJson(const MovablePositionsOnBoard& record);
std::string ToPositionJson(const PlayerPath& record);

// Writes the nine resources as DIR/<name>.json; false (and a log line) when a file cannot be written.
bool WritePositionData(const PositionData& data, const std::filesystem::path& dir);

}  // namespace ludo::tools
