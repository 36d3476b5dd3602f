#pragma once
// The authoring tools of `ludo tool NAME ...`. Each registers itself from its own file:
//
//   static ludo::app::ToolRegistration reg{{"grid", "a numbered grid over the board", "grid [--size N]", Run}};
//
// `ludo tool --help` lists every tool with its summary; `ludo tool NAME --help` prints its usage
// and its help text.
#include <string>
#include <vector>

namespace ludo::app {

class Flags;

struct Tool {
    std::string name;
    std::string summary;  // one line for the list
    std::string usage;    // the arguments after `ludo tool`, starting with the name
    int (*run)(const std::vector<std::string>& args);
    std::string help;     // more lines for `ludo tool NAME --help`; may be empty
};

void RegisterTool(Tool tool);
// Every registered tool, by name.
std::vector<Tool> Tools();

struct ToolRegistration {
    explicit ToolRegistration(Tool tool) { RegisterTool(std::move(tool)); }
};

// The options every tool that opens a scene takes, passed on to the scene's run.
inline constexpr const char* kSceneToolOptions = "[--headless] [--script FILE] [--shots DIR]";

// Declares those options on `flags`: each one given goes into `out`, with its value, to be passed on.
void AddSceneToolOptions(Flags& flags, std::vector<std::string>& out);

}  // namespace ludo::app
