// The authoring tools that open a scene: the numbered grid, the dice tween bench, the position
// recorder, and the path check. Each parses its own options, refuses bad ones before anything
// opens, and runs its scene through the play command's machinery (window, --headless, --script).
#include <cstdio>
#include <string>
#include <vector>

#include "app/canvas_parts.hpp"
#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/tools.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"
#include "game/prefabs.hpp"
#include "tools/grid_cell.hpp"
#include "tools/tween_patterns.hpp"

namespace ludo::app {

using canvas::Caption;

namespace {

using Args = std::vector<std::string>;

// Each tool follows one course: local defaults, a ToolFlags whose handlers overwrite them, Parse,
// then a SceneRun whose build callback fills the scene. A failed Parse ends in Refuse, so RunScene
// is reached only with accepted options. The scene options gather in ToolFlags::sceneArgs and go
// to RunScene beside the tool's own settings, which the callbacks carry as copies. Static
// ToolRegistration objects make the tools known by name.
constexpr const char* kMarkerLayer = "Markers";

// Returns 2 after printing, so that a run function can refuse and leave in a single return
// statement.
int Refuse(const std::string& tool, const std::string& message) {
    std::fprintf(stderr, "ludo tool %s: %s\n", tool.c_str(), message.c_str());
    return 2;
}

// Takes just two spellings of each theme, so "DARK" fails. On false, out is untouched and the
// caller's default stands.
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

// A tool's flags, with the scene options, which pass on to the run.
struct ToolFlags {
    // Empty until flags.Parse runs, when each scene option given is added here with its value.
    Args sceneArgs;
    Flags flags{Flags::Unknown::Plain};
    ToolFlags() { AddSceneToolOptions(flags, sceneArgs); }
    ToolFlags(const ToolFlags&) = delete;  // the flags keep a reference to sceneArgs
};

engine::SceneObject& ToolCanvas(engine::Scene& scene) {
    auto& canvas = scene.CreateObject("ToolCanvas");
    canvas.AddComponent<engine::Canvas>();
    return canvas;
}

// The grid's cell template names kMarkerLayer, so the scene's list has to hold it. It goes last,
// after the board's own layers.
std::vector<std::string> ToolLayers() {
    auto layers = BoardSortingLayers();
    layers.push_back(kMarkerLayer);
    return layers;
}

// ---- grid ------------------------------------------------------------------------------------

int RunGrid(const Args& args) {
    // The tool's help text states this default and the limits 1 to 41 in words, so a change here
    // needs one there too.
    int size = 15;
    GameTheme theme = GameTheme::Bright;
    ToolFlags tool;
    tool.flags.Value("--size", [&size](const std::string& v) {
        std::string error;
        // The message in error is dropped: the refusal below has its own wording, which names the
        // range. A size of 42 is refused, 41 is taken.
        const auto n = ParseWholeNumber("--size", v, 1, 41, error);
        if (!n) return "--size needs a whole number from 1 to 41, not " + QuotedValue(v);
        // The value is already known to lie from 1 to 41, so narrowing it to int loses nothing.
        size = static_cast<int>(*n);
        // An empty string accepts the value. It is spelled std::string() because all returns of a
        // lambda without a declared type must deduce the same one.
        return std::string();
    });
    tool.flags.Value("--theme", [&theme](const std::string& v) {
        return ThemeFrom(v, theme) ? std::string() : "--theme needs bright or dark, not " + QuotedValue(v);
    });
    if (!tool.flags.Parse(args)) return Refuse("grid", tool.flags.Error());

    SceneRun run;
    run.name = "grid";
    // The copies of size and theme are taken at this point, so it must stay after Parse; made
    // earlier, the callback would hold 15 and Bright whatever was asked for.
    run.build = [size, theme](engine::Scene& scene) {
        scene.sortingLayers = ToolLayers();
        MakeBoardPicture(scene, nullptr, DefaultBoardArt(), theme);
        auto& grid = scene.CreateObject("Grid");
        // Only the size reaches the constructor. The template and the parent are set afterwards,
        // so the helper cannot use them while it is being constructed.
        auto& helper = scene.CreateObject("LudoHelperUtility").AddComponent<LudoHelperUtility>(size);
        helper.gridCellTemplate = MakeGridCellTemplate(theme, kMarkerLayer);
        helper.gridParent = &grid;
        auto& canvas = ToolCanvas(scene);
        const std::string n = std::to_string(size);
        // The 0.36 is only text here and is not passed to the helper, so it has to be kept in step
        // by hand with the spacing of the cells.
        Caption(scene, canvas, "Title", "Grid of " + n + " x " + n + " cells, 0.36 board units apart", 385, 16);
    };
    return RunScene(tool.sceneArgs, run);
}

ToolRegistration grid{{"grid", "the board picture under a numbered grid of cells 0.36 apart",
                       std::string("grid [--size N] [--theme bright|dark] ") + kSceneToolOptions, RunGrid,
                       "Lays N x N cells (15 unless --size says otherwise, 1 to 41) numbered row by row from\n"
                       "the top left, centred on the board's centre, to read cell numbers and positions off."}};

// ---- tween-bench -----------------------------------------------------------------------------

std::string EaseList() {
    // The separator goes in before every name but the first, so the list has no comma at its end.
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
    // Both pointers are borrowed from objects of the same scene and are set after the component is
    // added; until then Update does nothing.
    const TweenPatterns* bench = nullptr;
    engine::UIText* text = nullptr;
    void Update() override {
        // The ease is read anew at every update, so a change of tweenType during the run shows as
        // well.
        if (bench && text) text->text = "Ease: " + std::string(engine::EaseName(bench->tweenType));
    }
};

int RunTweenBench(const Args& args) {
    engine::Ease ease = engine::Ease::Linear;
    ToolFlags tool;
    tool.flags.Value("--ease", [&ease](const std::string& v) {
        const auto found = engine::EaseFromName(v);
        if (!found) return "--ease: no ease named " + QuotedValue(v) + "; the eases are " + EaseList();
        ease = *found;
        return std::string();
    });
    if (!tool.flags.Parse(args)) return Refuse("tween-bench", tool.flags.Error());

    SceneRun run;
    run.name = "tween-bench";
    run.build = [ease](engine::Scene& scene) {
        scene.sortingLayers = ToolLayers();
        const BoardArt art = DefaultBoardArt();
        // The die of corner 1 in the middle of the screen, three times its size, lit.
        auto& die = MakeDice(scene, nullptr, art, 1);
        die.localPosition = {0, 0.4f, 0};
        die.localScale = {3, 3, 1};
        // Keys drive the bench, so the die's own tap area, if it has one, is switched off.
        if (auto* tap = die.GetComponent<engine::TapArea>()) tap->enabled = false;
        // Only direct children are visited, and those without a sprite are skipped.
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
        // The caption was made with empty text. This call fills it at once, and has to come after
        // both pointers are set.
        follow.Update();
    };
    return RunScene(tool.sceneArgs, run);
}

// The help text is put together during static initialisation, so EaseList and the engine calls
// under it must already work before main starts.
ToolRegistration tweenBench{
    {"tween-bench", "try the waiting die icon's animations by keyboard (P pulse, S stop, T turn)",
     std::string("tween-bench [--ease NAME] ") + kSceneToolOptions, RunTweenBench,
     "P scales the icon to 0.5 over 1 s with the ease, again and again; S stops every tween of the\n"
     "icon and puts it back at 0.6; T turns it by 20 degrees over 1 s, again and again.\n"
     "The ease is Linear unless --ease names another (case does not matter): " + EaseList() + "."}};

// ---- path-check ------------------------------------------------------------------------------

int RunPathCheck(const Args& args) {
    ToolFlags tool;
    if (!tool.flags.Parse(args)) return Refuse("path-check", tool.flags.Error());
    SceneRun run;
    run.name = "path-check";
    run.build = [](engine::Scene& scene) {
        // The builder is looked up when the scene is built; if none is found under this name,
        // nothing is added to the scene.
        if (SceneBuilder build = FindScene("path-check")) build(scene);
    };
    return RunScene(tool.sceneArgs, run);
}

ToolRegistration pathCheck{{"path-check", "a piece on every cell of corner 1's path, to check that each sits on its cell",
                            std::string("path-check ") + kSceneToolOptions, RunPathCheck,
                            "The shipped position data over the board picture; the start cell's piece is green and\n"
                            "the home column's and destination's are yellow."}};

}  // namespace

}  // namespace ludo::app
