// The saved game survives a kill at any moment: a scripted game is killed (SIGKILL) a few hundred
// times at random moments, each run resuming the save the last one left; every save found is
// whole and is one the game wrote.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "fresh_folder.hpp"
#include "game_run.hpp"
#include "rules/shipped_board.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

using test::ShippedBoard;

// The child: resumes the save when there is one (else starts a game) and plays on as fast as it
// can, writing the hash of every save to `log` before the save itself and a byte to `saves` after
// each hash, until it is killed.
[[noreturn]] void PlayUntilKilled(const fs::path& folder, const fs::path& log, int saves, std::uint64_t seed) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that stopped early
    engine::LogSink quiet([](std::string_view) {});
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    test::GameRun run(folder, seed);
    run.game.extras.save->onWrite = [fd, saves](const std::string& text) {
        const std::string line = std::to_string(std::hash<std::string>{}(text)) + "\n";
        if (::write(fd, line.data(), line.size()) < 0 || ::write(saves, "s", 1) < 0) ::_exit(3);
    };
    if (run.Find("ResumeButton")->ActiveSelf()) {
        run.Click("ResumeButton");
    } else {
        run.Click("ModeBot");
        run.Click("PlayersFour");
        run.Click("PlayButton");
    }
    for (;;) {
        if (run.Over()) {
            run.Click("GameOverHomeButton");
            run.Click("PlayButton");
        }
        run.Frame();
    }
}

// Waits for `count` saves of the child reading `saves`; false when the child ends first or makes
// none for a minute (it hangs).
bool AwaitSaves(int saves, int count) {
    for (int n = 0; n < count; ++n) {
        pollfd p{saves, POLLIN, 0};
        char byte = 0;
        if (::poll(&p, 1, 60000) <= 0 || ::read(saves, &byte, 1) != 1) return false;
    }
    return true;
}

TEST(SaveKill, EveryKillLeavesAWholeSaveThatTheGameWrote) {
    const fs::path dir = test::FreshFolder("kill");
    ASSERT_FALSE(dir.empty());
    const fs::path folder = dir / "data", log = dir / "saves.log";
    std::mt19937 rng(20261223);
    int found = 0, resumedFrom = 0, wholeSaveRuns = 0, movedOnRuns = 0;
    std::string last;
    constexpr int kKills = 250;
    for (int i = 0; i < kKills; ++i) {
        int saves[2];
        ASSERT_EQ(::pipe(saves), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(saves[0]);
            PlayUntilKilled(folder, log, saves[1], static_cast<std::uint64_t>(i) + 1);
        }
        ::close(saves[1]);
        // The kill comes at a random moment after a random number of this run's saves (none: at
        // its start or in its first save), so that the runs go on however busy the machine is.
        const int savesFirst = std::uniform_int_distribution<int>(0, 3)(rng);
        const bool saved = AwaitSaves(saves[0], savesFirst);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(saves[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << i << " ended by itself";
        ASSERT_TRUE(saved) << "run " << i << " made no save for a minute";
        wholeSaveRuns += savesFirst >= 2;  // its first save is complete
        movedOnRuns += savesFirst == 3;    // so is its second, made after a move

        std::ifstream in(folder / SavedGame::kFileName, std::ios::binary);
        if (!in) continue;  // killed before its first save
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        ASSERT_TRUE(SavedGame::FromText(text.str(), engine::kAppVersion, ShippedBoard, why)) << "run " << i << ": " << why;
        std::set<std::string> written;
        std::ifstream lines(log);
        for (std::string line; std::getline(lines, line);) written.insert(line);
        EXPECT_TRUE(written.count(std::to_string(std::hash<std::string>{}(text.str())))) << "run " << i;
        ++found;
        if (text.str() != last) ++resumedFrom;
        last = text.str();
    }
    // Only a game that ended just before the kill leaves no save (the next game's first save
    // follows at once): nearly every run that finished a save left one, and nearly every run that
    // finished two left a newer one than the run before.
    EXPECT_GE(found, wholeSaveRuns * 9 / 10);
    EXPECT_GE(resumedFrom, movedOnRuns * 9 / 10);
    EXPECT_GT(movedOnRuns, 10);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ludo
