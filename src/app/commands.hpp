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

}  // namespace ludo::app
