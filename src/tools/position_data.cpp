#include "tools/position_data.hpp"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo::tools {

namespace {
// Board units from hundredths, so every value is the float nearest its decimal form.
float Hundredths(int h) { return static_cast<float>(h / 100.0); }

// Appends `count` cells from `from`, stepping by (dc, dr) after the first.
void Run(std::vector<GridCell>& out, GridCell from, int dc, int dr, int count) {
    for (int i = 0; i < count; ++i) out.push_back({from.col + dc * i, from.row + dr * i});
}

// Replaces every float with the double of its shortest round-trip decimal, so the dump prints it.
void ShortenFloats(nlohmann::json& j) {
    if (j.is_number_float()) {
        char buf[32];
        const float f = static_cast<float>(j.get<double>());
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        *res.ptr = '\0';
        j = std::strtod(buf, nullptr);
    } else if (j.is_structured()) {
        for (auto& v : j) ShortenFloats(v);
    }
}

// The records' JSON mapping is declared for nlohmann::json only, which sorts keys; for these
// records ("x" before "y", one key otherwise) that is their field order.
template <typename T>
std::string Dump(const T& record) {
    nlohmann::json j = record;
    ShortenFloats(j);
    return j.dump();
}
}  // namespace

std::array<GridCell, kCellCount> CellGrid() {
    std::vector<GridCell> c;
    // Shared track, clockwise; each arm turns diagonally round a corner of the centre square.
    Run(c, {6, 13}, 0, -1, 5);   // 0..4    up col 6
    Run(c, {5, 8}, -1, 0, 6);    // 5..10   left along row 8
    Run(c, {0, 7}, 0, -1, 2);    // 11..12  up col 0
    Run(c, {1, 6}, 1, 0, 5);     // 13..17  right along row 6
    Run(c, {6, 5}, 0, -1, 6);    // 18..23  up col 6
    Run(c, {7, 0}, 1, 0, 2);     // 24..25  right along row 0
    Run(c, {8, 1}, 0, 1, 5);     // 26..30  down col 8
    Run(c, {9, 6}, 1, 0, 6);     // 31..36  right along row 6
    Run(c, {14, 7}, 0, 1, 2);    // 37..38  down col 14
    Run(c, {13, 8}, -1, 0, 5);   // 39..43  left along row 8
    Run(c, {8, 9}, 0, 1, 6);     // 44..49  down col 8
    Run(c, {7, 14}, -1, 0, 2);   // 50..51  left along row 14
    // Home columns and destinations of corners 1..4.
    Run(c, {7, 13}, 0, -1, 6);
    Run(c, {1, 7}, 1, 0, 6);
    Run(c, {7, 1}, 0, 1, 6);
    Run(c, {13, 7}, -1, 0, 6);
    std::array<GridCell, kCellCount> out{};
    std::copy(c.begin(), c.end(), out.begin());
    return out;
}

engine::Vec2 CellCentre(GridCell cell) { return {Hundredths((cell.col - 7) * 36), Hundredths((7 - cell.row) * 36)}; }

PositionData MakePositionData() {
    PositionData d;
    for (const GridCell& cell : CellGrid()) d.movable.movablePositions.emplace_back(CellCentre(cell));

    // Home square centres of corners 1..4 (bottom-left, top-left, top-right, bottom-right), in hundredths.
    const int centres[4][2] = {{-162, -162}, {-162, 162}, {162, 162}, {162, -162}};
    const int spots[4][2] = {{-27, 27}, {27, 27}, {-27, -27}, {27, -27}};
    for (int n = 0; n < 4; ++n) {
        for (const auto& s : spots)
            d.homes[n].homePositions.emplace_back(
                engine::Vec2{Hundredths(centres[n][0] + s[0]), Hundredths(centres[n][1] + s[1])});
        auto& path = d.paths[n].movablePositionIndex;
        for (int p = 0; p <= 50; ++p) path.push_back((13 * n + p) % kTrackCells);
        for (int k = 0; k < 6; ++k) path.push_back(kTrackCells + 6 * n + k);
    }
    return d;
}

std::string ToPositionJson(const HomePositionsOnBoard& record) { return Dump(record); }
std::string ToPositionJson(const MovablePositionsOnBoard& record) { return Dump(record); }
std::string ToPositionJson(const PlayerPath& record) { return Dump(record); }

bool WritePositionData(const PositionData& data, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        engine::Log("Could not create " + dir.string() + ": " + ec.message());
        return false;
    }
    auto write = [&](const std::string& name, const std::string& text) {
        return engine::WriteFileAtomically(dir / (name + ".json"), text);
    };
    bool ok = write(kMovableBoardPositions, ToPositionJson(data.movable));
    for (int corner = 1; corner <= 4; ++corner) {
        ok = write(HomeResourceName(corner), ToPositionJson(data.homes[corner - 1])) && ok;
        ok = write(PathResourceName(corner), ToPositionJson(data.paths[corner - 1])) && ok;
    }
    return ok;
}

}  // namespace ludo::tools
