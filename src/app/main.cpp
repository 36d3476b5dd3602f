// ludo: the game's command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/version.hpp"

// Picks a command by the first argument and returns that command's result as the exit code; help
// and version are answered before the lookup.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::puts("usage:");
        for (const auto& c : ludo::app::Commands()) std::printf("  ludo %s\n", c.usage.c_str());
        std::puts("  ludo --version");
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("ludo %s\n", engine::kAppVersion);
        return 0;
    }
    const ludo::app::Command* command = nullptr;
    if (!args.empty()) command = ludo::app::FindCommand(args[0]);
    if (command) {
        // The command gets only what follows its name: "ludo tool online-load" passes just
        // "online-load".
        args.erase(args.begin());
    } else {
        // No arguments, or a first word that names no command, leads to play with the arguments
        // untouched.
        command = ludo::app::FindCommand("play");
    }
    if (!command) {
        std::fprintf(stderr, "ludo: unknown command; try ludo --help\n");
        return 2;
    }
    return command->run(args);
}
