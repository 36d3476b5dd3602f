#pragma once
// Opening web links in the system browser.
#include <string>
#include <vector>

#include <sys/types.h>

#include "engine/devices.hpp"

namespace ludo::platform {

// Runs `program URL` (xdg-open by default) as a child process, straight from an argument list with
// no shell in between; only http and https links are opened.
class SystemLinks : public engine::ILinkOpener {
public:
    explicit SystemLinks(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~SystemLinks() override;
    bool Open(const std::string& url) override;
    // An "appstream://" link goes to the same program, which hands it to the software centre.
    bool OpenStorePage(const std::string& url) override;
    // Waits for every child started so far (tests use it; the game never blocks on a browser).
    void WaitForChildren();

private:
    void Reap();
    bool Launch(const std::string& url);
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace ludo::platform
