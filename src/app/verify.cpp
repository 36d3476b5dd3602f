// `ludo verify FILE`: every commitment and every face of an online game's room log, with the game
// replayed through the rules core.
#include "app/verify.hpp"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/simulation.hpp"
#include "engine/log.hpp"

namespace ludo::app {

fair::CheckResult CheckRoomLogText(std::string_view text, const engine::IResources& resources) {
    fair::CheckResult result;
    const std::optional<fair::RoomLog> log = fair::ReadRoomLog(text, result.why);
    if (!log) {
        result.why = "the room log cannot be read: " + result.why;
        return result;
    }
    std::optional<rules::Board> board;
    {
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

constexpr const char* kUsage = "verify FILE   (check every roll of an online game from its room log)";

int RunVerify(const std::vector<std::string>& args) {
    Flags flags;
    std::vector<std::string> files;
    if (!flags.Parse(args, &files) || files.size() != 1) {
        std::fprintf(stderr, "ludo verify: %s\nusage: ludo %s\n",
                     flags.Error().empty() ? "name one room log" : flags.Error().c_str(), kUsage);
        return 2;
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ludo verify: cannot open %s\n", files[0].c_str());
        return 1;
    }
    // One byte past the limit, so that the reader can say the file is too large.
    std::string text(fair::kMaxRoomLogBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
    const fair::CheckResult result = CheckRoomLogText(text, folder);
    for (const std::string& note : result.notes) std::printf("note: %s\n", note.c_str());
    std::printf("%s\n", result.Summary().c_str());
    if (result.ok && result.unlinked > 0)
        std::printf("%d of them without a chain link (rolled by the server for a bot or a timed-out seat, or by a "
                    "seat with no chain)\n",
                    result.unlinked);
    return result.ok ? 0 : 1;
}

CommandRegistration registration{{"verify", kUsage, RunVerify}};

}  // namespace

}  // namespace ludo::app
