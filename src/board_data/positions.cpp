#include "board_data/positions.hpp"

#include <cmath>
#include <limits>

#include "engine/devices.hpp"
#include "engine/json.hpp"
#include "engine/log.hpp"

namespace ludo {

namespace {
using Json = nlohmann::json;

// A coordinate: any JSON number within float range (the record maps it to a float).
bool IsCoordinate(const Json& v) {
    if (!v.is_number()) return false;
    return !v.is_number_float() || std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

bool IsPoint(const Json& e) {
    if (!e.is_object()) return false;
    const auto x = e.find("x"), y = e.find("y");
    return x != e.end() && y != e.end() && IsCoordinate(*x) && IsCoordinate(*y);
}

// A path entry: a JSON integer (not a decimal such as 2.0, not true) that fits an int.
bool IsPathIndex(const Json& e) {
    if (e.is_number_unsigned()) return e.get<Json::number_unsigned_t>() <= static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max());
    if (e.is_number_integer())
        return e.get<Json::number_integer_t>() >= std::numeric_limits<int>::min() &&
               e.get<Json::number_integer_t>() <= std::numeric_limits<int>::max();
    return false;
}

// The whole text as JSON, or what is wrong with it.
std::optional<Json> ParseText(const std::string& text, std::string& problem) {
    std::string why;
    engine::JsonFault fault = engine::JsonFault::None;
    auto j = engine::ParseJson(text, &why, &fault);
    if (j) return j;
    if (fault == engine::JsonFault::NulByte || fault == engine::JsonFault::TooDeep) {
        problem = "not well-formed JSON: " + why;
    } else if (fault == engine::JsonFault::NumberOutOfRange) {
        // The library's one range error while parsing: "number overflow parsing '1e400'".
        const size_t open = why.find('\''), close = why.rfind('\'');
        problem = "a number beyond the range of a double";
        if (open != std::string::npos && close > open) problem += ": " + why.substr(open + 1, close - open - 1);
    } else {
        problem = "not well-formed JSON";
    }
    return std::nullopt;
}

template <typename Record>
std::optional<Record> Load(const engine::IResources& res, const std::string& name, const char* key, const char* entryKind,
                           bool (*entryOk)(const Json&)) {
    const std::string resource = kPositionsFolder + name;
    auto text = res.Text(resource);
    if (!text) {
        engine::Log("Could not read position resource \"" + resource + "\": missing");
        return std::nullopt;
    }
    std::string problem;
    std::optional<Json> j = ParseText(*text, problem);
    if (j && !j->is_object()) problem = "not a JSON object";
    if (problem.empty()) {
        const auto entries = j->find(key);
        if (entries == j->end()) {
            problem = "no \"" + std::string(key) + "\" key";
        } else if (!entries->is_array()) {
            problem = "\"" + std::string(key) + "\" is not an array";
        } else {
            for (size_t i = 0; i < entries->size() && problem.empty(); ++i)
                if (!entryOk((*entries)[i]))
                    problem = "entry " + std::to_string(i) + " of \"" + key + "\" is not " + entryKind;
        }
    }
    if (!problem.empty()) {
        engine::Log("Could not read position resource \"" + resource + "\": " + problem);
        return std::nullopt;
    }
    // Checked above, so the records' own mapping cannot throw.
    return j->get<Record>();
}

void LogUnplayable(const std::string& name, const char* why) {
    engine::Log("Could not set up the board: position resource \"" + std::string(kPositionsFolder) + name + "\" " + why);
}

// The cached record, or the resource read afresh.
template <typename Record, typename Loader>
std::optional<Record> Cached(const std::map<std::string, Record>* cache, const engine::IResources& res,
                             const std::string& name, Loader load) {
    if (cache)
        if (auto it = cache->find(name); it != cache->end()) return it->second;
    return load(res, name);
}

}  // namespace

std::optional<HomePositionsOnBoard> LoadHomePositions(const engine::IResources& res, const std::string& name) {
    return Load<HomePositionsOnBoard>(res, name, "homePositions", "a point with numbers x and y", IsPoint);
}

std::optional<MovablePositionsOnBoard> LoadMovablePositions(const engine::IResources& res, const std::string& name) {
    return Load<MovablePositionsOnBoard>(res, name, "movablePositions", "a point with numbers x and y", IsPoint);
}

std::optional<PlayerPath> LoadPlayerPath(const engine::IResources& res, const std::string& name) {
    return Load<PlayerPath>(res, name, "movablePositionIndex", "a 32-bit integer", IsPathIndex);
}

std::optional<BoardPositions> LoadBoardPositions(const engine::IResources& res, const std::vector<int>& corners,
                                                 PositionCache* cache) {
    if (cache && cache->source != &res) {
        *cache = PositionCache{};
        cache->source = &res;
    }
    BoardPositions loaded;
    for (int corner : corners) {
        auto home = Cached(cache ? &cache->homes : nullptr, res, HomeResourceName(corner), LoadHomePositions);
        if (!home) return std::nullopt;
        auto path = Cached(cache ? &cache->paths : nullptr, res, PathResourceName(corner), LoadPlayerPath);
        if (!path) return std::nullopt;
        loaded.homes.push_back(std::move(*home));
        loaded.paths.push_back(std::move(*path));
    }
    auto cells = Cached(cache ? &cache->cells : nullptr, res, kMovableBoardPositions, LoadMovablePositions);
    if (!cells) return std::nullopt;
    loaded.cells = std::move(*cells);

    // Records that parse but could not be played on: the game would index past their ends.
    for (size_t s = 0; s < corners.size(); ++s) {
        if (auto problem = HomePositionsProblem(loaded.homes[s]); !problem.empty()) {
            LogUnplayable(HomeResourceName(corners[s]), problem.c_str());
            return std::nullopt;
        }
        if (auto problem = PlayerPathProblem(loaded.paths[s], loaded.cells.movablePositions.size()); !problem.empty()) {
            LogUnplayable(PathResourceName(corners[s]), problem.c_str());
            return std::nullopt;
        }
    }
    // Only data that passed every check is kept, so that a mended file is read again.
    if (cache) {
        for (size_t s = 0; s < corners.size(); ++s) {
            cache->homes.emplace(HomeResourceName(corners[s]), loaded.homes[s]);
            cache->paths.emplace(PathResourceName(corners[s]), loaded.paths[s]);
        }
        cache->cells.emplace(kMovableBoardPositions, loaded.cells);
    }
    return loaded;
}

std::string HomePositionsProblem(const HomePositionsOnBoard& home) {
    // Pieces 0 to 3 wait on the first four spots; more are never read.
    return home.homePositions.size() < 4 ? "has fewer than 4 home spots" : "";
}

std::string PlayerPathProblem(const PlayerPath& path, std::size_t cellCount) {
    // Path indices 0 (the start cell) to 56 (the destination), each a cell of the board.
    constexpr std::size_t kPathLength = 57;
    bool ok = path.movablePositionIndex.size() == kPathLength;
    for (int g : path.movablePositionIndex) ok = ok && g >= 0 && static_cast<std::size_t>(g) < cellCount;
    return ok ? "" : "is not a path of 57 board cells";
}

}  // namespace ludo
