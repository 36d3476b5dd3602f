// `ludo tool NAME ...`: the authoring tools, and `make-positions`, which writes the board's data.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/analytics_tool.hpp"
#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/tools.hpp"
#include "tools/position_data.hpp"

namespace ludo::app {

namespace {

using Args = std::vector<std::string>;

// A static inside the function is built on first use, so tools can register during static
// initialisation whatever order the source files are initialised in.
std::vector<Tool>& ToolList() {
    static std::vector<Tool> list;
    return list;
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// The first pass finds the longest name, which the second uses as the column width.
void PrintList(std::FILE* out) {
    std::fprintf(out, "usage: ludo tool NAME ...   (ludo tool NAME --help for one tool)\n");
    const auto tools = Tools();
    size_t width = 0;
    for (const Tool& t : tools) width = std::max(width, t.name.size());
    for (const Tool& t : tools)
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), t.name.c_str(), t.summary.c_str());
}

// Exit status 2 means the command line was unusable, 1 that writing failed.
int MakePositions(const Args& args) {
    std::filesystem::path out;
    Flags flags;
    flags.Path("--out", out);
    if (!flags.Parse(args) || out.empty()) {
        std::fprintf(stderr, "usage: ludo tool make-positions --out DIR\n");
        return 2;
    }
    if (!tools::WritePositionData(tools::MakePositionData(), out)) return 1;
    std::printf("wrote the nine position resources to %s\n", out.c_str());
    return 0;
}

ToolRegistration makePositions{{"make-positions", "write the board's nine position resources from its geometry",
                                "make-positions --out DIR", MakePositions, ""}};
ToolRegistration analytics{{"analytics", "list the queued analytics events and their counts by name", "analytics",
                            RunAnalyticsTool, ""}};

int RunTool(const Args& args) {
    // Asked for, the list goes to stdout with status 0; with no tool named, the same list goes to
    // stderr as a usage error with status 2.
    if (args.empty() || IsHelp(args[0]) || args[0] == "help") {
        PrintList(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    for (const Tool& t : Tools()) {
        if (args[0] != t.name) continue;
        const Args rest(args.begin() + 1, args.end());
        // A help flag anywhere after the tool's name wins over running it, so the tools themselves
        // need not handle one.
        if (std::any_of(rest.begin(), rest.end(), IsHelp)) {
            std::printf("usage: ludo tool %s\n%s\n", t.usage.c_str(), t.summary.c_str());
            if (!t.help.empty()) std::printf("\n%s\n", t.help.c_str());
            return 0;
        }
        return t.run(rest);
    }
    std::fprintf(stderr, "ludo tool: unknown tool \"%s\"\n", args[0].c_str());
    PrintList(stderr);
    return 2;
}

CommandRegistration registration{{"tool", "tool NAME ...   authoring tools (ludo tool --help for the list)", RunTool}};

}  // namespace

void RegisterTool(Tool tool) { ToolList().push_back(std::move(tool)); }

// Returns a sorted copy, because the order of registration depends on the order of static
// initialisation and would make the printed list vary.
std::vector<Tool> Tools() {
    std::vector<Tool> sorted = ToolList();
    std::sort(sorted.begin(), sorted.end(), [](const Tool& a, const Tool& b) { return a.name < b.name; });
    return sorted;
}

// Does not act on these options but copies them to out as they were given, for the caller to hand
// on. The handlers keep a reference to out, so it must outlive the parsing.
void AddSceneToolOptions(Flags& flags, Args& out) {
    flags.Switch("--headless", [&out] { out.push_back("--headless"); });
    for (const char* name : {"--script", "--shots"})
        flags.Value(name, [&out, name](const std::string& v) {
            // Name and value go in as two separate entries, and the empty string returned reports
            // no error.
            out.push_back(name);
            out.push_back(v);
            return std::string();
        });
}

}  // namespace ludo::app
