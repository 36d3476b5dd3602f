#pragma once
// Position records: where every home spot and cell of the board lies, and each corner's path.
// Coordinates are board units, local to the object that holds the pieces.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.hpp"
#include "engine/math.hpp"

namespace engine {
class IResources;
}

namespace ludo {

struct CustomVector {
    float x = 0;
    float y = 0;
    CustomVector() = default;
    explicit CustomVector(engine::Vec2 v) : x(v.x), y(v.y) {}
    engine::Vec2 Position() const { return {x, y}; }
};

struct HomePositionsOnBoard {
    std::vector<CustomVector> homePositions;  // entry k: home spot of piece k
};

struct MovablePositionsOnBoard {
    std::vector<CustomVector> movablePositions;  // index: global index of the cell
};

struct PlayerPath {
    std::vector<int> movablePositionIndex;  // entry p: global index of path index p (0 start, 56 destination)
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CustomVector, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(HomePositionsOnBoard, homePositions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MovablePositionsOnBoard, movablePositions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PlayerPath, movablePositionIndex)

// The resource folder and names: "PositionsData/" + "MovableBoardPositions", "01".."04", "1".."4".
inline constexpr const char* kPositionsFolder = "PositionsData/";
inline constexpr const char* kMovableBoardPositions = "MovableBoardPositions";
inline std::string HomeResourceName(int corner) { return std::string(1, '0').append(std::to_string(corner)); }
inline std::string PathResourceName(int corner) { return std::to_string(corner); }
// The corner (1 to 4) of seat 0.. in a game of `seats`: two seats sit in opposite corners.
inline int SeatCorner(int seat, int seats) { return seats == 2 ? 2 * seat + 1 : seat + 1; }

// Loads and parses one position resource (name without the folder). A missing or malformed
// resource gives std::nullopt and one log line naming the resource.
std::optional<HomePositionsOnBoard> LoadHomePositions(const engine::IResources& res, const std::string& name);
std::optional<MovablePositionsOnBoard> LoadMovablePositions(const engine::IResources& res, const std::string& name);
std::optional<PlayerPath> LoadPlayerPath(const engine::IResources& res, const std::string& name);

// What makes a record that parsed unplayable, as the board setup checks it before a game: a phrase
// to follow the resource's name ("has fewer than 4 home spots"), or empty when it can be played.
// Every use of position data goes through these checks.
std::string HomePositionsProblem(const HomePositionsOnBoard& home);
std::string PlayerPathProblem(const PlayerPath& path, std::size_t cellCount);

inline constexpr int kPathLength = 57;  // path indices 0 (start cell) to 56 (destination)

// The position data of one game, checked as the game uses it: four home spots per corner, and
// paths of 57 entries that are all cells of the board. Entry s of homes and paths is the s-th
// corner asked for.
struct BoardPositions {
    std::vector<HomePositionsOnBoard> homes;
    std::vector<PlayerPath> paths;
    MovablePositionsOnBoard cells;
};

// Records already read from one resource store, so that each resource is read once per run.
struct PositionCache {
    const engine::IResources* source = nullptr;
    std::map<std::string, HomePositionsOnBoard> homes;
    std::map<std::string, PlayerPath> paths;
    std::map<std::string, MovablePositionsOnBoard> cells;
};

// Every use of position data reads it through here. The data for the corners (1 to 4) asked for,
// or nothing and one log line naming the resource and what is wrong with it. With a cache, a
// resource that loaded once is not read again.
std::optional<BoardPositions> LoadBoardPositions(const engine::IResources& res, const std::vector<int>& corners,
                                                 PositionCache* cache = nullptr);

}  // namespace ludo
