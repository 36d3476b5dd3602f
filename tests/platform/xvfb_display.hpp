#pragma once
// A virtual X display of the test's own (Xvfb), on a display number Xvfb finds free, stopped when
// the test ends; the test opens real windows on it. Where Xvfb is not installed, Start says why.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace ludo::test {

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { Stop(); }

    // Starts Xvfb with a screen of that size and points DISPLAY at it (SDL then opens X11 windows);
    // false with the reason in `why` when it cannot.
    bool Start(std::string& why, int width = 1280, int height = 1024) {
        int fds[2];
        if (pipe(fds) != 0) return Fail(why, "no pipe");
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid_ = -1;
            return Fail(why, "Xvfb is not installed (the xvfb package)");
        }
        // Xvfb writes the display's number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return Fail(why, "Xvfb did not start");
        }
        display_ = ":" + number;
        for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER", "CI", "WAYLAND_DISPLAY"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(name);
        }
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    const std::string& Display() const { return display_; }

    void Stop() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        saved_.clear();
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    static bool Fail(std::string& why, const std::string& reason) {
        why = reason;
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // the variables as they were
};

}  // namespace ludo::test
