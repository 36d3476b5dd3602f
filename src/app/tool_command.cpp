// `ludo tool NAME ...`: the authoring tools, one row of the table each.
#include <cstdio>
#include <string>
#include <vector>

#include "app/analytics_tool.hpp"
#include "app/commands.hpp"
#include "tools/position_data.hpp"

namespace ludo::app {

namespace {

using Args = std::vector<std::string>;

// The value after `flag`, or empty.
std::string Option(const Args& args, const std::string& flag) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return {};
}

int MakePositions(const Args& args) {
    const std::string out = Option(args, "--out");
    if (out.empty()) {
        std::fprintf(stderr, "usage: ludo tool make-positions --out DIR\n");
        return 2;
    }
    if (!tools::WritePositionData(tools::MakePositionData(), out)) return 1;
    std::printf("wrote the nine position resources to %s\n", out.c_str());
    return 0;
}

struct Tool {
    const char* name;
    const char* usage;
    int (*run)(const Args& args);
};

const Tool kTools[] = {
    {"make-positions", "make-positions --out DIR   write the board's position resources", MakePositions},
    {"analytics", kAnalyticsToolUsage, RunAnalyticsTool},
};

int RunTool(const Args& args) {
    if (!args.empty()) {
        for (const Tool& t : kTools)
            if (args[0] == t.name) return t.run(Args(args.begin() + 1, args.end()));
        std::fprintf(stderr, "ludo tool: unknown tool \"%s\"\n", args[0].c_str());
    }
    std::fprintf(stderr, "usage:\n");
    for (const Tool& t : kTools) std::fprintf(stderr, "  ludo tool %s\n", t.usage);
    return 2;
}

CommandRegistration registration{{"tool", "tool NAME ...   authoring tools (ludo tool for the list)", RunTool}};

}  // namespace

}  // namespace ludo::app
