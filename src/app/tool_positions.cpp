// `ludo tool positions`: the position recorder over the board picture. It shows a home-spot file,
// the all-cells file or a path as numbered markers placed one every half second, or records a
// corner's home spots from four markers the designer drags into place and saves with S.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/canvas_parts.hpp"
#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/tools.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"
#include "game/prefabs.hpp"
#include "tools/grid_cell.hpp"
#include "tools/position_data.hpp"
#include "tools/positions_recorder.hpp"

namespace ludo::app {

using canvas::Caption;

namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kTool = "positions";
constexpr const char* kMarkerLayer = "Markers";

enum class Mode { ShowHome, ShowCells, ShowPath, RecordHome };

// What the command line decided. sceneArgs holds the options this tool does not read itself and
// passes to RunScene.
struct Options {
    Mode mode = Mode::ShowHome;
    std::string name;
    fs::path dir = "PositionsData";
    GameTheme theme = GameTheme::Bright;
    Args sceneArgs;
};

constexpr const char* kUsage =
    "positions show-home NAME | show-cells [NAME] | show-path NAME | record-home NAME\n"
    "                 [--dir DIR] [--theme bright|dark] [--headless] [--script FILE] [--shots DIR]";

constexpr const char* kHelp =
    "show-home NAME    markers for the home spots of NAME.json (01 to 04), numbered by entry\n"
    "show-cells [NAME] markers for every cell of NAME.json (MovableBoardPositions), numbered by global index\n"
    "show-path NAME    markers along the path NAME.json (1 to 4) over MovableBoardPositions.json,\n"
    "                  numbered by path index 0 to 56\n"
    "record-home NAME  four markers at the home spots of NAME.json (01 to 04), or at the corner's\n"
    "                  default spots when the file is missing; drag them with the mouse and press S\n"
    "                  to save the file (positions are kept to hundredths of a board unit)\n"
    "\n"
    "Markers appear one every half second. Files are DIR/NAME.json, DIR being PositionsData in the\n"
    "working folder unless --dir says otherwise; they are written in one piece, so a failed save\n"
    "leaves the old file as it was. A missing folder or file, or one the board could not be set up\n"
    "from, stops the tool with one line and exit status 1, writing nothing. Saving needs exactly\n"
    "four home spots: with fewer or more the file is not written (no (0, 0) stand-ins are made up).";

// For a command line that cannot be used: status 2. Fail below gives 1, for files that cannot be
// used, so a calling script can tell the two apart.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "ludo tool %s: %s\n", kTool, message.c_str());
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ludo tool %s: %s\n", kTool, message.c_str());
    return 1;
}

// The corner 1..4 of a home-spot name ("01".."04"), or 0.
int HomeCorner(const std::string& name) {
    for (int corner = 1; corner <= 4; ++corner)
        if (name == HomeResourceName(corner)) return corner;
    // Zero doubles as "not a home-spot name". ParseOptions refuses such a name for record-home,
    // which is why later code can subtract 1 from the corner to get an index.
    return 0;
}

// The last log line while it lives: the loaders say in one line what is wrong with a file.
class LastLine {
public:
    // Each line overwrites the one before, so Text gives the latest, or an empty string if nothing
    // was logged.
    LastLine() : sink_([this](std::string_view line) { last_ = line; }) {}
    const std::string& Text() const { return last_; }

private:
    // Declared before the sink, so it is destroyed after it: the callback writes here and must not
    // outlive the string.
    std::string last_;
    engine::LogSink sink_;
};

// Reads a file the tool needs before anything opens; an unusable one gives its reason in `problem`.
template <typename Record>
std::optional<Record> Preload(PositionsRecorder& recorder, const std::string& name, std::string& problem,
                              std::optional<Record> (*load)(const engine::IResources&, const std::string&)) {
    // The loader reads through the recorder, so the check uses the same folder and file naming as
    // the display will. problem is written only on failure.
    AuthoringResources files(recorder);
    LastLine last;
    auto record = load(files, name);
    if (record) return record;
    // A file that could not be read says so itself; the loader's line gives a malformed one's reason.
    const std::string file = recorder.FileOf(name).string();
    const std::string& line = last.Text();
    // Looks for the end of a quoted name followed by a colon. From a line such as: cannot use
    // "01": bad entry, the part kept is "bad entry", as the match is three characters long. A line
    // without that pattern is used whole.
    const size_t reason = line.find("\": ");
    // The recorder's report naming this very file means that the reading failed, so it takes
    // precedence over what the loader logged.
    if (recorder.LastReport().find(file) != std::string::npos)
        problem = recorder.LastReport();
    else
        problem = file + ": " + (reason == std::string::npos ? line : line.substr(reason + 3));
    return record;
}

// What stops the tool before it opens, or empty.
std::string CheckFiles(const Options& o) {
    // The error_code overloads are used so that a folder or file that cannot be examined gives a
    // plain false instead of an exception.
    std::error_code ec;
    if (!fs::is_directory(o.dir, ec)) return "the folder " + o.dir.string() + " does not exist";
    // A recorder outside any scene, used only to form paths and read files.
    PositionsRecorder probe;
    probe.folder = o.dir;
    std::string problem;
    const std::string file = probe.FileOf(o.name).string();
    // The board setup's own checks, after the reading.
    auto checkHome = [&] {
        // A file can parse well and still hold spots the board would refuse, so both tests are
        // needed; the second runs only when the first gave a record.
        auto home = Preload(probe, o.name, problem, &LoadHomePositions);
        if (home && !HomePositionsProblem(*home).empty()) problem = file + " " + HomePositionsProblem(*home);
    };
    switch (o.mode) {
        case Mode::ShowHome: checkHome(); break;
        case Mode::ShowCells: Preload(probe, o.name, problem, &LoadMovablePositions); break;
        case Mode::ShowPath: {
            // The cells are loaded first because a path is valid only against their number. If
            // they fail, the switch is left with their problem and the path is not looked at.
            auto cells = Preload(probe, kMovableBoardPositions, problem, &LoadMovablePositions);
            if (!cells) break;
            auto path = Preload(probe, o.name, problem, &LoadPlayerPath);
            if (path && !PlayerPathProblem(*path, cells->movablePositions.size()).empty())
                problem = file + " " + PlayerPathProblem(*path, cells->movablePositions.size());
            break;
        }
        case Mode::RecordHome:
            // A missing file is no problem here, as RunPositions then starts from the default
            // spots. One that exists has to pass the same checks as for show-home.
            if (fs::exists(probe.FileOf(o.name), ec)) checkHome();
            break;
    }
    return problem;
}

// Reads the operation, then its name, then the flags, and stops at the first error. o may be
// partly filled when this returns false, so it is used only after success.
bool ParseOptions(const Args& args, Options& o, std::string& error) {
    if (args.empty()) {
        error = "needs show-home NAME, show-cells, show-path NAME or record-home NAME";
        return false;
    }
    const std::string& what = args[0];
    size_t i = 1;
    // Takes the next argument as the name unless it begins with "--". The index moves only when a
    // name is taken, so it ends up at the first flag: 2 after "show-path 1", but 1 after
    // "show-cells --headless".
    auto takeName = [&](bool optional) {
        if (i < args.size() && args[i].rfind("--", 0) != 0) {
            o.name = args[i++];
            return true;
        }
        if (optional) return true;
        error = what + " needs a NAME";
        return false;
    };
    if (what == "show-home") {
        o.mode = Mode::ShowHome;
        if (!takeName(false)) return false;
    } else if (what == "show-cells") {
        o.mode = Mode::ShowCells;
        // The default is set before takeName, which overwrites it only if a name was given.
        o.name = kMovableBoardPositions;
        if (!takeName(true)) return false;
    } else if (what == "show-path") {
        o.mode = Mode::ShowPath;
        if (!takeName(false)) return false;
    } else if (what == "record-home") {
        o.mode = Mode::RecordHome;
        if (!takeName(false)) return false;
        if (!HomeCorner(o.name)) {
            error = "record-home writes the home-spot files 01 to 04, not \"" + o.name + "\"";
            return false;
        }
    } else {
        error = "unknown operation \"" + what + "\"; use show-home, show-cells, show-path or record-home";
        return false;
    }
    // The name becomes part of a path under the folder, so anything that is not a plain file name
    // is turned away before a path is formed from it.
    if (!engine::FolderStorage::IsSafeName(o.name)) {
        error = "\"" + o.name + "\" is not a file name (letters, digits, '.', '_' and '-' only)";
        return false;
    }
    Flags flags(Flags::Unknown::Plain);
    AddSceneToolOptions(flags, o.sceneArgs);
    // A handler returns its error text, with an empty string for success. Both returns spell out
    // std::string because a lambda's return statements must agree on one type.
    flags.Value("--dir", [&o](const std::string& v) {
        if (v.empty()) return std::string("--dir needs a folder, not \"\"");
        o.dir = v;
        return std::string();
    });
    flags.Value("--theme", [&o](const std::string& v) {
        if (v == "bright" || v == "Bright")
            o.theme = GameTheme::Bright;
        else if (v == "dark" || v == "Dark")
            o.theme = GameTheme::Dark;
        else
            return "--theme needs bright or dark, not " + QuotedValue(v);
        return std::string();
    });
    if (!flags.Parse(Args(args.begin() + static_cast<long>(i), args.end()))) {
        error = flags.Error();
        return false;
    }
    return true;
}

// Starts the chosen display routine when the scene starts; the routine belongs to the recorder.
class ShowOnStart : public engine::Component {
public:
    PositionsRecorder* recorder = nullptr;
    Mode mode = Mode::ShowHome;
    // By this time BuildPositions has set the recorder and the mode. Record mode has no routine to
    // start, as its markers are already in place when the scene opens.
    void Start() override {
        switch (mode) {
            case Mode::ShowHome: recorder->StartRoutine(recorder->ReadHomePositions()); break;
            case Mode::ShowCells: recorder->StartRoutine(recorder->ReadMovablePositions()); break;
            case Mode::ShowPath: recorder->StartRoutine(recorder->ReadMovablePositionsIndex()); break;
            case Mode::RecordHome: break;
        }
    }
};

// S saves the recorded spots; the status line says how it went.
class SaveOnKey : public engine::Component {
public:
    PositionsRecorder* recorder = nullptr;
    engine::UIText* status = nullptr;
    // Tells only of the latest save: a good one after a failed one clears it, and RunPositions
    // turns it into the exit status.
    bool lastSaveFailed = false;
    void Update() override {
        if (!scene().KeyPressed("s")) return;
        lastSaveFailed = !recorder->SaveHomePositions();
        if (status) status->text = recorder->LastReport();
    }
};

// Builds the picture and the recorder for every mode, then either a display routine or the
// draggable spots. saver is set only in record mode and stays null in the others, which the status
// callback relies on.
void BuildPositions(engine::Scene& scene, const Options& o, const std::vector<engine::Vec2>& spots,
                    SaveOnKey*& saver) {
    auto layers = BoardSortingLayers();
    // The markers get a layer of their own after the board's, and the cell templates below refer
    // to it by name.
    layers.push_back(kMarkerLayer);
    scene.sortingLayers = layers;
    const BoardArt art = DefaultBoardArt();
    MakeBoardPicture(scene, nullptr, art, o.theme);

    auto& recorder = scene.CreateObject("PositionsRecorder").AddComponent<PositionsRecorder>();
    recorder.fileName = o.name;
    recorder.folder = o.dir;
    recorder.gridCellTemplate = MakeGridCellTemplate(o.theme, kMarkerLayer);

    auto& canvas = scene.CreateObject("ToolCanvas");
    canvas.AddComponent<engine::Canvas>();
    const std::string file = recorder.FileOf(o.name).string();

    if (o.mode != Mode::RecordHome) {
        const char* what = o.mode == Mode::ShowHome ? "Home spots of " : o.mode == Mode::ShowCells ? "Cells of " : "Path ";
        Caption(scene, canvas, "Title", what + file, 385, 16);
        auto& start = recorder.gameObject().AddComponent<ShowOnStart>();
        start.recorder = &recorder;
        start.mode = o.mode;
        return;
    }

    // Record: one piece picture per home spot, in the corner's colour, with its number on it.
    const int corner = HomeCorner(o.name);
    const auto cellTemplate = MakeGridCellTemplate(o.theme, kMarkerLayer);
    for (size_t k = 0; k < spots.size(); ++k) {
        auto& spot = scene.CreateObject("HomeSpot" + std::to_string(k));
        spot.localPosition = {spots[k].x, spots[k].y, 0};
        auto& picture = spot.AddComponent<engine::SpriteRenderer>();
        // Corners count from 1 and the colours from 0, so corner 1 takes the first colour.
        picture.sprite = art.Piece(o.theme, static_cast<PlayerColor>(corner - 1));
        picture.sortingLayer = "PlayerNormal";
        // The number is made a child of the spot, so it moves along when the spot is dragged.
        auto& number = scene.Instantiate(cellTemplate, &spot);
        number.localScale = {0.7f, 0.7f, 1};
        number.GetComponent<GridCell>()->SetGridIndex(static_cast<int>(k));
        // Added in the order of the spots, so an object's place in the list is the number shown on
        // it.
        recorder.recordedObjects.push_back(&spot);
    }
    auto& drag = recorder.gameObject().AddComponent<MarkerDrag>();
    // The drag component works on the recorder's own list, not on a copy, so what is dragged is
    // what gets saved.
    drag.objects = &recorder.recordedObjects;
    Caption(scene, canvas, "Title", "Home spots for " + file, 385, 16);
    Caption(scene, canvas, "Hint", "Drag the four spots, then press S to save", 355, 14);
    auto& status = Caption(scene, canvas, "Status", "", -385, 14);
    saver = &recorder.gameObject().AddComponent<SaveOnKey>();
    saver->recorder = &recorder;
    saver->status = status.GetComponent<engine::UIText>();
}

// Parses, checks the files and only then opens the scene, so a bad command line or file ends the
// tool before anything is shown.
int RunPositions(const Args& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, o, error)) return Refuse(error);
    if (const std::string problem = CheckFiles(o); !problem.empty()) return Fail(problem);

    // Where the recorder's markers start: the file's spots, or the corner's defaults without a file.
    std::vector<engine::Vec2> spots;
    if (o.mode == Mode::RecordHome) {
        PositionsRecorder probe;
        probe.folder = o.dir;
        std::error_code ec;
        std::string problem;
        std::optional<HomePositionsOnBoard> home;
        if (fs::exists(probe.FileOf(o.name), ec)) home = Preload(probe, o.name, problem, &LoadHomePositions);
        // Without a file, the spots come from the generated position data; its homes are indexed
        // from 0, hence the corner less 1.
        if (!home) home = tools::MakePositionData().homes[HomeCorner(o.name) - 1];
        // The file holds at least four spots (checked above); pieces use only the first four.
        for (int k = 0; k < PositionsRecorder::kHomeSpots; ++k) spots.push_back(home->homePositions[k].Position());
    }

    // Filled in when the scene is built and read when the status is asked for. The callbacks hold
    // references to this and the other locals, which stay valid because RunScene is called before
    // this function returns.
    SaveOnKey* saver = nullptr;
    SceneRun run;
    run.name = "positions";
    run.build = [&o, &spots, &saver](engine::Scene& scene) { BuildPositions(scene, o, spots, saver); };
    // Show modes have no saver and give 0. In record mode the result is 1 if the last save failed,
    // and 0 if it worked or S was never pressed.
    run.status = [&saver](engine::Scene&) { return saver && saver->lastSaveFailed ? 1 : 0; };
    return RunScene(o.sceneArgs, run);
}

// Constructed during static initialisation, which puts the tool on the list of `ludo tool` without
// that code having to name it.
ToolRegistration registration{{kTool, "show position files as numbered markers, or record a corner's home spots",
                               kUsage, RunPositions, kHelp}};

}  // namespace

}  // namespace ludo::app
