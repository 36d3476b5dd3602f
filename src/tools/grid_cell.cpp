/*
 * Builds a square of numbered cells centred on the origin. SetupGrid walks rows from the top and
 * columns from the left, instantiates the cell template at each point and passes the running
 * number to the cell's GridCell component. Both loops share gridStartPoint as their bound, and it
 * is changed while they run.
 */
#include "tools/grid_cell.hpp"

#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"

namespace ludo {

void GridCell::SetGridIndex(int index) {
    if (gridIndex) gridIndex->text = std::to_string(index);
}

engine::ObjectTemplate MakeGridCellTemplate(GameTheme theme, const std::string& layer) {
    // Dark numbers on light plates on the bright board, light on dark on the dark one.
    const bool dark = theme == GameTheme::Dark;
    const engine::Color plate = dark ? engine::Color::FromHex(0x1B2329D0) : engine::Color::FromHex(0xFFFFFFD0);
    const engine::Color ink = dark ? engine::Color::FromHex(0xECEFF1FF) : engine::Color::FromHex(0x1B2329FF);
    // Colours and layer are captured by value, so the template can be used after this function has
    // returned.
    return [plate, ink, layer](engine::Scene& scene, engine::SceneObject* parent) -> engine::SceneObject& {
        auto& obj = scene.CreateObject("GridCell", parent);
        auto& picture = obj.AddComponent<engine::SpriteRenderer>();
        picture.sprite = {"art/grid_cell.svg", {kGridCellSize, kGridCellSize}};
        picture.color = plate;
        picture.sortingLayer = layer;
        obj.AddComponent<engine::UIRect>().size = {kGridCellSize, kGridCellSize};
        auto& text = obj.AddComponent<engine::UIText>();
        text.fontSize = 0.14f;
        text.color = ink;
        text.bold = true;
        auto& label = obj.AddComponent<engine::WorldText>();
        label.sortingLayer = layer;
        // Puts the number above the plate, which is on the same layer.
        label.orderInLayer = 1;
        obj.AddComponent<GridCell>().gridIndex = &text;
        return obj;
    };
}

void LudoHelperUtility::SetupGrid() {
    gridGap = 0.36f;
    // Half the distance between the outer cell centres: 14 * 0.36 / 2 = 2.52 for 15 cells.
    const float h = static_cast<float>(gridSize - 1) * gridGap * 0.5f;
    gridStartPoint = gridStarPointRef = h;
    // True for a size of 0, where h is -0.18: no cells are made.
    if (h < -h) return;
    int row = 0;
    for (float y = h; y >= -gridStartPoint; y -= gridGap) {
        ++row;
        int column = 0;
        for (float x = -h; x <= gridStartPoint; x += gridGap) {
            ++column;
            engine::SceneObject& cell = scene().Instantiate(gridCellTemplate);
            cell.localPosition = {x, y, cell.localPosition.z};
            cell.rotation = 0;
            if (auto* label = cell.GetComponentInChildren<GridCell>()) label->SetGridIndex(gridCount);
            ++gridCount;
            cell.SetParent(gridParent);
            // The name is taken before the push, so it equals the number on the cell.
            cell.SetName(std::to_string(gridCellObject.size()));
            gridCellObject.push_back(&cell);
            // Accumulated rounding must not drop the last cell of a row: its test gets a wider bound.
            if (column == gridSize - 1) {
                engine::Log(std::to_string(gridSize - 1));
                // For 15 cells the bound grows from 2.52 to 2.62 after the 14th. That absorbs
                // rounding but is less than one gap, so no 16th cell gets in.
                gridStartPoint = gridStarPointRef + 0.1f;
            } else {
                gridStartPoint = gridStarPointRef;
            }
        }
        // Likewise for the last row.
        if (row == gridSize - 1) {
            engine::Log(std::to_string(gridSize - 1));
            // Must come after the column loop, which resets the shared bound.
            gridStartPoint = gridStarPointRef + 0.1f;
        } else {
            gridStartPoint = gridStarPointRef;
        }
    }
}

}  // namespace ludo
