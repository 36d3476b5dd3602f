#pragma once
// The authoring grid: numbered cells laid over the board picture, for reading off cell numbers and
// positions while preparing position data. The position recorder labels its markers with the same cell.
#include <string>
#include <vector>

#include "board_data/game_types.hpp"
#include "engine/scene.hpp"

namespace engine {
class UIText;
}

namespace ludo {

// One grid cell; it only shows its number.
class GridCell : public engine::Component {
public:
    engine::UIText* gridIndex = nullptr;  // the text that shows the number
    void SetGridIndex(int index);
};

// Lays a gridSize x gridSize grid of numbered cells under gridParent when the scene starts: rows
// from the top, cells from the left, 0.36 board units apart around (0, 0), numbered row by row.
class LudoHelperUtility : public engine::Component {
public:
    engine::ObjectTemplate gridCellTemplate;
    engine::SceneObject* gridParent = nullptr;

    explicit LudoHelperUtility(int size = 15) : gridSize(size) {}
    void Start() override { SetupGrid(); }

    // The created cells, in creation order.
    const std::vector<engine::SceneObject*>& Cells() const { return gridCellObject; }

private:
    void SetupGrid();

    int gridSize = 15;
    int gridCount = 0;
    float gridGap = 0;
    float gridStartPoint = 0;
    float gridStarPointRef = 0;
    std::vector<engine::SceneObject*> gridCellObject;
};

inline constexpr float kGridCellSize = 0.3f;  // board units: the plate, a little smaller than a cell

// "GridCell": a plate tinted for the theme with the number on it, drawn on `layer`; the number's
// text is the object's own, in the world.
engine::ObjectTemplate MakeGridCellTemplate(GameTheme theme, const std::string& layer);

}  // namespace ludo
