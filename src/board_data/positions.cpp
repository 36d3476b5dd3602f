#include "board_data/positions.hpp"

#include <cmath>
#include <limits>

#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo {

namespace {
using Json = nlohmann::json;

// Shape checks stricter than the JSON mapping's own: it would take true as 1 and 2.5 as a path
// entry of 2, which would hand the game a record that is not what the file says.
std::string CheckArrayOf(const Json& j, const char* key, bool (*entryOk)(const Json&), const char* entryKind) {
    if (!j.is_object()) return "not a JSON object";
    auto it = j.find(key);
    if (it == j.end()) return std::string("no \"") + key + "\" key";
    if (!it->is_array()) return std::string("\"") + key + "\" is not an array";
    for (size_t i = 0; i < it->size(); ++i)
        if (!entryOk((*it)[i])) return std::string("entry ") + std::to_string(i) + " of \"" + key + "\" is not " + entryKind;
    return {};
}

bool IsFloat(const Json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool IsPoint(const Json& p) {
    return p.is_object() && p.contains("x") && p.contains("y") && IsFloat(p["x"]) && IsFloat(p["y"]);
}

bool IsInt32(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (!v.is_number_integer()) return false;
    const auto n = v.get<std::int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

std::string CheckShape(const Json& j, const HomePositionsOnBoard*) {
    return CheckArrayOf(j, "homePositions", IsPoint, "a point with numbers x and y");
}
std::string CheckShape(const Json& j, const MovablePositionsOnBoard*) {
    return CheckArrayOf(j, "movablePositions", IsPoint, "a point with numbers x and y");
}
std::string CheckShape(const Json& j, const PlayerPath*) {
    return CheckArrayOf(j, "movablePositionIndex", IsInt32, "a 32-bit integer");
}

template <typename T>
std::optional<T> Load(const engine::IResources& res, const std::string& name) {
    const std::string resource = kPositionsFolder + name;
    auto text = res.Text(resource);
    if (!text) {
        engine::Log("Could not read position resource \"" + resource + "\": missing");
        return std::nullopt;
    }
    Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    std::string problem = j.is_discarded() ? "not well-formed JSON" : CheckShape(j, static_cast<const T*>(nullptr));
    if (!problem.empty()) {
        engine::Log("Could not read position resource \"" + resource + "\": " + problem);
        return std::nullopt;
    }
    return j.get<T>();
}
}  // namespace

std::optional<HomePositionsOnBoard> LoadHomePositions(const engine::IResources& res, const std::string& name) {
    return Load<HomePositionsOnBoard>(res, name);
}

std::optional<MovablePositionsOnBoard> LoadMovablePositions(const engine::IResources& res, const std::string& name) {
    return Load<MovablePositionsOnBoard>(res, name);
}

std::optional<PlayerPath> LoadPlayerPath(const engine::IResources& res, const std::string& name) {
    return Load<PlayerPath>(res, name);
}

}  // namespace ludo
