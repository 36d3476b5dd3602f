// `ludo verify FILE`: every commitment and every face of an online game's room log, with the game
// replayed through the rules core.
#include "app/verify.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/simulation.hpp"
#include "engine/log.hpp"
#include "engine/stats.hpp"

namespace ludo::app {

// Turns a log's text into a verdict in three steps: parse it, load the board for the seat count it
// states, and check the two together. A failure in either of the first two comes back as a
// CheckResult with its reason in why, so callers handle one kind of answer. RunVerify does this
// for each file named, carries on past bad ones, and pools the numbers drawn in the good ones for
// one fairness test at the end.
fair::CheckResult CheckRoomLogText(std::string_view text, const engine::IResources& resources) {
    fair::CheckResult result;
    const std::optional<fair::RoomLog> log = fair::ReadRoomLog(text, result.why);
    if (!log) {
        result.why = "the room log cannot be read: " + result.why;
        return result;
    }
    std::optional<rules::Board> board;
    {
        // LoadPathsBoard logs a resource it cannot read; this sink drops such lines, as the reason
        // set below stands in for them. The block ends the sink before the check runs.
        engine::LogSink quiet([](std::string_view) {});
        board = LoadPathsBoard(resources, log->seats);
    }
    if (!board) {
        result.why = "the game's board for " + std::to_string(log->seats) + " seats cannot be read";
        return result;
    }
    return fair::CheckRoomLog(*log, *board);
}

namespace {

constexpr const char* kUsage = "verify FILE...   (check every roll of online games from their room logs)";

// The whole of a file, up to one byte past the largest log, so that the reader can say it is too large.
std::optional<std::string> ReadLogFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(fair::kMaxRoomLogBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer leaves the stream in a failed state, which is expected here,
    // so only the count of bytes read matters. An empty file gives an empty string, not nullopt.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

int RunVerify(const std::vector<std::string>& args) {
    Flags flags;
    std::vector<std::string> files;
    // Parsing can succeed with no file named; the error is then empty and the message asks for a
    // log instead.
    if (!flags.Parse(args, &files) || files.empty()) {
        std::fprintf(stderr, "ludo verify: %s\nusage: ludo %s\n",
                     flags.Error().empty() ? "name a room log" : flags.Error().c_str(), kUsage);
        return 2;
    }
    const engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
    // Once 1, it stays 1: a good, a bad and a good log together return 1. Wrong usage returns 2
    // above.
    int status = 0;
    std::array<long long, 6> drawn{};
    for (const std::string& file : files) {
        // With several logs each line says which it is about.
        const std::string prefix = files.size() > 1 ? file + ": " : "";
        const std::optional<std::string> text = ReadLogFile(file);
        if (!text) {
            std::fprintf(stderr, "ludo verify: cannot open %s\n", file.c_str());
            status = 1;
            continue;
        }
        const fair::CheckResult result = CheckRoomLogText(*text, folder);
        for (const std::string& note : result.notes) std::printf("%snote: %s\n", prefix.c_str(), note.c_str());
        std::printf("%s%s\n", prefix.c_str(), result.Summary().c_str());
        if (result.ok && result.unlinked > 0)
            std::printf("%s%d of them without a chain link (rolled by the server for a bot or a timed-out seat, or "
                        "by a seat with no chain)\n",
                        prefix.c_str(), result.unlinked);
        if (!result.ok) {
            status = 1;
            continue;
        }
        // Only logs that check out get this far. Counts of 10 and 12 in the same slot of two such
        // logs add up to 22.
        for (size_t f = 0; f < drawn.size(); ++f) drawn[f] += result.drawn[f];
    }
    const engine::FairDieTest test = engine::TestFairDie(drawn);
    // Six counts with a fixed total leave five free. The line is printed even if no log passed,
    // with every count at zero.
    std::printf("Numbers drawn in the %lld rolls of the logs that check out: chi-square %.2f with 5 degrees of freedom; %s\n",
                test.rolls, test.chiSquare, engine::FairDieSentence(test).c_str());
    return status;
}

CommandRegistration registration{{"verify", kUsage, RunVerify}};

}  // namespace

}  // namespace ludo::app
