/*
 * Hands a link to program_ as a child process and remembers its pid in children_ until it has been
 * collected. Reap does that without blocking, before launches and on destruction. WaitForChildren
 * blocks until the children end.
 */
#include "platform/links.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/log.hpp"

extern char** environ;

namespace ludo::platform {

SystemLinks::~SystemLinks() { Reap(); }

void SystemLinks::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // Zero means still running, so the pid stays; a finished child, or an error, drops it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

void SystemLinks::WaitForChildren() {
    for (pid_t pid : children_) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

bool SystemLinks::Open(const std::string& url) {
    Reap();
    if (!IsWebLink(url)) {
        engine::Log("Refused to open a link that is not http or https: " + engine::Printable(url));
        return false;
    }
    return Launch(url);
}

bool SystemLinks::OpenStorePage(const std::string& url) {
    // Other links still have to pass the web link check in Open.
    if (!IsStoreLink(url)) return Open(url);
    Reap();
    return Launch(url);
}

bool SystemLinks::Launch(const std::string& url) {
    std::string program = program_, link = url;
    // posix_spawnp wants writable strings, hence the copies.
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        engine::Log("Cannot open " + url + " with " + program_ + ": " + std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace ludo::platform
