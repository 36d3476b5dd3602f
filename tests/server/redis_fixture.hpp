#pragma once
// A real redis-server for a test: on a free loopback port, in a folder of its own, saving nothing
// unless asked (an append-only file, to restart it with its data), stopped by the fixture.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "fresh_folder.hpp"
#include "server/redis.hpp"

namespace ludo::test {

// A free loopback port now (the kernel's pick, let go again).
inline int FreeLoopbackPort() {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// A child process of `args` (argv[0] a path), its output into `out`.
inline pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& out) {
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::fopen(out.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

inline void Stop(pid_t& pid, int sig = SIGKILL) {
    if (pid <= 0) return;
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

struct RedisServer {
    explicit RedisServer(const std::string& name, bool appendOnly = false)
        : folder(FreshFolder(name)), appendOnly(appendOnly) {}
    ~RedisServer() { Stop(pid, SIGKILL); }

    // Starts (or starts again, on the same port and folder); false when it does not answer.
    bool Start() {
        if (port == 0) port = FreeLoopbackPort();
        std::vector<std::string> args{"/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                      "--dir", folder.string(), "--save", "", "--daemonize", "no",
                                      "--protected-mode", "yes", "--appendonly", appendOnly ? "yes" : "no",
                                      "--appendfsync", "always"};
        pid = Spawn(args, folder / "redis.out");
        server::Redis probe(Address(), 0.5);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (probe.Command({"PING"}).text == "PONG") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Stops it as an operator does (SIGTERM: it writes its append-only file and exits).
    void Shutdown() { Stop(pid, SIGTERM); }

    server::RedisAddress Address() const { return {"127.0.0.1", port}; }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port); }

    std::filesystem::path folder;
    bool appendOnly;
    int port = 0;
    pid_t pid = -1;
};

}  // namespace ludo::test
