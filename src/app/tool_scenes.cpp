// The authoring tools that open a scene: the numbered grid, the dice tween bench, the position
// recorder, and the path check. Each parses its own options, refuses bad ones before anything
// opens, and runs its scene through the play command's machinery (window, --headless, --script).
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/tools.hpp"
#include "board/prefabs.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"
#include "tools/grid_cell.hpp"
#include "tools/tween_patterns.hpp"

namespace ludo::app {

namespace {

using Args = std::vector<std::string>;

constexpr const char* kMarkerLayer = "Markers";

int Refuse(const std::string& tool, const std::string& message) {
    std::fprintf(stderr, "ludo tool %s: %s\n", tool.c_str(), message.c_str());
    return 2;
}

// A whole number from `lo` to `hi`, all of the text.
bool WholeNumber(const std::string& text, int lo, int hi, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

bool ThemeFrom(const std::string& text, GameTheme& out) {
    if (text == "bright" || text == "Bright") {
        out = GameTheme::Bright;
        return true;
    }
    if (text == "dark" || text == "Dark") {
        out = GameTheme::Dark;
        return true;
    }
    return false;
}

// Tool options: the scene options pass through to the run, the rest is the tool's. `take` takes
// args[i] (moving i) or returns false for an option it does not know; it sets `error` for a bad value.
template <typename Take>
bool ParseToolArgs(const Args& args, Args& sceneArgs, std::string& error, Take take) {
    for (size_t i = 0; i < args.size();) {
        if (TakeSceneToolOption(args, i, sceneArgs, error)) {
            if (!error.empty()) return false;
            continue;
        }
        if (!take(i)) {
            if (error.empty()) error = "unknown option " + args[i];
            return false;
        }
        if (!error.empty()) return false;
    }
    return true;
}

// The value after args[i], moving i past both; sets `error` when there is none.
bool Value(const Args& args, size_t& i, std::string& out, std::string& error) {
    if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        ++i;
        return true;
    }
    out = args[i + 1];
    i += 2;
    return true;
}

engine::SceneObject& Caption(engine::Scene& scene, engine::SceneObject& canvas, const std::string& name,
                             const std::string& text, float y, float size) {
    auto& obj = scene.CreateObject(name, &canvas);
    obj.localPosition = {0, y, 0};
    obj.AddComponent<engine::UIRect>().size = {470, size * 2.4f};
    auto& label = obj.AddComponent<engine::UIText>();
    label.text = text;
    label.fontSize = size;
    label.color = engine::Color::FromHex(0xECEFF1FF);
    return obj;
}

engine::SceneObject& ToolCanvas(engine::Scene& scene) {
    auto& canvas = scene.CreateObject("ToolCanvas");
    canvas.AddComponent<engine::Canvas>();
    return canvas;
}

std::vector<std::string> ToolLayers() {
    auto layers = BoardSortingLayers();
    layers.push_back(kMarkerLayer);
    return layers;
}

// ---- grid ------------------------------------------------------------------------------------

int RunGrid(const Args& args) {
    int size = 15;
    GameTheme theme = GameTheme::Bright;
    Args sceneArgs;
    std::string error;
    const bool ok = ParseToolArgs(args, sceneArgs, error, [&](size_t& i) {
        std::string v;
        if (args[i] == "--size") {
            Value(args, i, v, error);
            if (error.empty() && !WholeNumber(v, 1, 41, size)) error = "--size needs a whole number from 1 to 41, not \"" + v + "\"";
            return true;
        }
        if (args[i] == "--theme") {
            Value(args, i, v, error);
            if (error.empty() && !ThemeFrom(v, theme)) error = "--theme needs bright or dark, not \"" + v + "\"";
            return true;
        }
        return false;
    });
    if (!ok) return Refuse("grid", error);

    SceneRun run;
    run.name = "grid";
    run.build = [size, theme](engine::Scene& scene) {
        scene.sortingLayers = ToolLayers();
        MakeBoardPicture(scene, nullptr, DefaultBoardArt(), theme);
        auto& grid = scene.CreateObject("Grid");
        auto& helper = scene.CreateObject("LudoHelperUtility").AddComponent<LudoHelperUtility>(size);
        helper.gridCellTemplate = MakeGridCellTemplate(theme, kMarkerLayer);
        helper.gridParent = &grid;
        auto& canvas = ToolCanvas(scene);
        const std::string n = std::to_string(size);
        Caption(scene, canvas, "Title", "Grid of " + n + " x " + n + " cells, 0.36 board units apart", 385, 16);
    };
    return RunScene(sceneArgs, run);
}

ToolRegistration grid{{"grid", "the board picture under a numbered grid of cells 0.36 apart",
                       std::string("grid [--size N] [--theme bright|dark] ") + kSceneToolOptions, RunGrid,
                       "Lays N x N cells (15 unless --size says otherwise, 1 to 41) numbered row by row from\n"
                       "the top left, centred on the board's centre, to read cell numbers and positions off."}};

// ---- tween-bench -----------------------------------------------------------------------------

std::string EaseList() {
    std::string list;
    for (engine::Ease e : engine::AllEases()) {
        if (!list.empty()) list += ", ";
        list += engine::EaseName(e);
    }
    return list;
}

// Keeps the caption on the ease the bench uses.
class EaseCaption : public engine::Component {
public:
    const TweenPatterns* bench = nullptr;
    engine::UIText* text = nullptr;
    void Update() override {
        if (bench && text) text->text = "Ease: " + std::string(engine::EaseName(bench->tweenType));
    }
};

int RunTweenBench(const Args& args) {
    engine::Ease ease = engine::Ease::Linear;
    Args sceneArgs;
    std::string error;
    const bool ok = ParseToolArgs(args, sceneArgs, error, [&](size_t& i) {
        if (args[i] != "--ease") return false;
        std::string v;
        Value(args, i, v, error);
        if (!error.empty()) return true;
        if (auto found = engine::EaseFromName(v))
            ease = *found;
        else
            error = "--ease: no ease named \"" + v + "\"; the eases are " + EaseList();
        return true;
    });
    if (!ok) return Refuse("tween-bench", error);

    SceneRun run;
    run.name = "tween-bench";
    run.build = [ease](engine::Scene& scene) {
        scene.sortingLayers = ToolLayers();
        const BoardArt art = DefaultBoardArt();
        // The die of corner 1 in the middle of the screen, three times its size, lit.
        auto& die = MakeDice(scene, nullptr, art, 1);
        die.localPosition = {0, 0.4f, 0};
        die.localScale = {3, 3, 1};
        if (auto* tap = die.GetComponent<engine::TapArea>()) tap->enabled = false;
        for (const auto& child : die.Children())
            if (auto* sr = child->GetComponent<engine::SpriteRenderer>()) sr->color = {1, 1, 1, 1};
        auto& bench = scene.CreateObject("TweenPatterns").AddComponent<TweenPatterns>();
        bench.zorvikIconGO = die.FindChild("DiceIcon");
        bench.tweenType = ease;

        auto& canvas = ToolCanvas(scene);
        auto& caption = Caption(scene, canvas, "EaseCaption", "", -190, 26);
        Caption(scene, canvas, "Keys", "P pulse   S stop   T turn", -240, 18);
        auto& follow = caption.AddComponent<EaseCaption>();
        follow.bench = &bench;
        follow.text = caption.GetComponent<engine::UIText>();
        follow.Update();
    };
    return RunScene(sceneArgs, run);
}

ToolRegistration tweenBench{
    {"tween-bench", "try the waiting die icon's animations by keyboard (P pulse, S stop, T turn)",
     std::string("tween-bench [--ease NAME] ") + kSceneToolOptions, RunTweenBench,
     "P scales the icon to 0.5 over 1 s with the ease, again and again; S stops every tween of the\n"
     "icon and puts it back at 0.6; T turns it by 20 degrees over 1 s, again and again.\n"
     "The ease is Linear unless --ease names another (case does not matter): " + EaseList() + "."}};

// ---- path-check ------------------------------------------------------------------------------

int RunPathCheck(const Args& args) {
    Args sceneArgs;
    std::string error;
    if (!ParseToolArgs(args, sceneArgs, error, [](size_t&) { return false; })) return Refuse("path-check", error);
    SceneRun run;
    run.name = "path-check";
    run.build = [](engine::Scene& scene) {
        if (SceneBuilder build = FindScene("path-check")) build(scene);
    };
    return RunScene(sceneArgs, run);
}

ToolRegistration pathCheck{{"path-check", "a piece on every cell of corner 1's path, to check that each sits on its cell",
                            std::string("path-check ") + kSceneToolOptions, RunPathCheck,
                            "The shipped position data over the board picture; the start cell's piece is green and\n"
                            "the home column's and destination's are yellow."}};

}  // namespace

}  // namespace ludo::app
