#pragma once
// The command line: `ludo [options]` plays (or runs a script); `ludo NAME ...` runs a named command
// such as `simulate` or `tool`. Commands and scenes register themselves from their own files:
//
//   static ludo::app::CommandRegistration reg{{"simulate", "simulate [--games N] ...", RunSimulate}};
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace ludo::app {

using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
    std::string name;   // "play" is the default command
    std::string usage;  // one line for --help
    CommandFn run;
};

void RegisterCommand(Command command);
const Command* FindCommand(const std::string& name);
const std::vector<Command>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { RegisterCommand(std::move(command)); }
};

// Scene builders: create every object and component of a scene on an empty, not yet begun scene.
using SceneBuilder = void (*)(engine::Scene& scene);

void RegisterScene(const std::string& name, SceneBuilder builder);  // "Game", "gallery", ...
SceneBuilder FindScene(const std::string& name);

struct SceneRegistration {
    SceneRegistration(const std::string& name, SceneBuilder builder) { RegisterScene(name, builder); }
};

// A scene opened by a command of its own (the authoring tools) rather than by name.
struct SceneRun {
    std::string name;                               // the scene's name
    std::function<void(engine::Scene&)> build;      // creates its objects on the not yet begun scene
    // After the last frame, while the scene still stands: the command's exit status when the run
    // itself (window, script) went well.
    std::function<int(engine::Scene&)> status;
};

// Runs `run` with the play command's options (--headless, --script FILE, --shots DIR, --seed N):
// in a window until it is closed or the scene asks to quit, or through the script. A script's own
// `scene` step must name this scene, if it has one.
int RunScene(const std::vector<std::string>& args, const SceneRun& run);

}  // namespace ludo::app
