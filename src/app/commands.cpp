/*
 * Keeps the program's commands and scene builders in two lists that are filled by registration and
 * searched by name.
 */
#include "app/commands.hpp"

#include <map>

namespace ludo::app {

namespace {
std::vector<Command>& CommandList() {
    // Created on first use, so registering works even during static initialisation.
    static std::vector<Command> list;
    return list;
}
std::map<std::string, SceneBuilder>& SceneMap() {
    static std::map<std::string, SceneBuilder> scenes;
    return scenes;
}
}  // namespace

void RegisterCommand(Command command) { CommandList().push_back(std::move(command)); }

const Command* FindCommand(const std::string& name) {
    // The first of two equal names wins; for scenes the later one replaces the earlier.
    for (const auto& c : CommandList())
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<Command>& Commands() { return CommandList(); }

void RegisterScene(const std::string& name, SceneBuilder builder) { SceneMap()[name] = builder; }

SceneBuilder FindScene(const std::string& name) {
    auto it = SceneMap().find(name);
    return it == SceneMap().end() ? nullptr : it->second;
}

}  // namespace ludo::app
