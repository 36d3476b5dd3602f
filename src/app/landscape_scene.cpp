#include "app/landscape_scene.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/view.hpp"
#include "ui/landscape_layout.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

// Every rectangle under a canvas that covers the whole portrait canvas (a shade behind a panel):
// it covers the whole canvas at any width.
void FindFullCanvas(engine::SceneObject& obj, bool underCanvas, std::vector<engine::UIRect*>& out) {
    underCanvas = underCanvas || obj.GetComponent<engine::Canvas>();
    if (auto* rect = obj.GetComponent<engine::UIRect>(); rect && underCanvas) {
        const engine::Vec2 c = rect->CentreCanvas();
        if (rect->size.x == engine::kReferenceWidth && rect->size.y == engine::kReferenceHeight && c.x == 0 && c.y == 0)
            out.push_back(rect);
    }
    for (const auto& child : obj.Children()) FindFullCanvas(*child, underCanvas, out);
}

}  // namespace

LandscapeLayout& BuildLandscapeLayout(engine::Scene& scene, engine::SceneObject& background, BoardObjects& board,
                                      TurnIndicator& turn, SceneLook& look) {
    LandscapeLayout& layout = background.AddComponent<LandscapeLayout>();
    layout.gameplayBoard = board.gameplayBoard;
    layout.background = &background;
    layout.dice = board.dice;

    // The in-game controls keep their distance from the canvas's top corners; Skip to results, which
    // sits over the board's top edge in portrait, goes to the bottom right corner.
    struct Corner {
        const char* name;
        bool right;
        float fromSide, y;
    };
    const Corner corners[] = {{"HomeButton", false, 54, 372},         {"GameDiceRecordButton", false, 128, 372},
                              {"GameSoundButton", true, 54, 372},     {"GameSpeedButton", true, 128, 372},
                              {"GameSpeedCaption", true, 128, 332},   {"SkipToResultsButton", true, 100, -380}};
    for (const Corner& c : corners)
        if (engine::SceneObject* o = scene.Find(c.name)) layout.pins.push_back({o, c.right, c.fromSide, c.y});
    // The debug builds' tiny roll buttons stay in the top-left corner.
    for (int face = 1; face <= 6; ++face)
        if (engine::SceneObject* o = scene.Find("TestRoll" + std::to_string(face)))
            layout.pins.push_back({o, false, 3, o->localPosition.y});
    FindFullCanvas(scene.Root(), false, layout.fullCanvas);

    if (engine::SceneObject* controls = scene.Find("GameplayScreen"))
        for (int c = 0; c < 4; ++c) {
            engine::UIText& rank = Text(scene, "SeatRank" + std::to_string(c + 1), controls, {0, 0}, {54, 26}, "", 17,
                                        kInkLight, true);
            rank.gameObject().SetActive(false);
            look.texts.push_back(&rank);
            turn.rankLabels[c] = &rank;
        }
    return layout;
}

}  // namespace ludo::app
