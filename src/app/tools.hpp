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

// Takes args[i] when it is one of those options, with its value, into `out`, moving i past it. False
// when it is not one (i unchanged); `error` is set when it is one but its value is missing.
bool TakeSceneToolOption(const std::vector<std::string>& args, size_t& i, std::vector<std::string>& out,
                         std::string& error);

}  // namespace ludo::app
