// `ludo serve`: the game server for online play, in the foreground until interrupted.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <signal.h>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "server/server.hpp"

namespace ludo::app {

namespace {

// Printed to stdout for --help and to stderr after a bad flag. The defaults and ranges are written
// out by hand, so a change to the flags in RunServe has to be made here as well.
constexpr const char* kServeHelp =
    "usage: ludo serve [--listen HOST:PORT] [--data DIR] [--threads N] [--max-rooms N] [--turn-seconds S]\n"
    "                  [--tls-cert FILE --tls-key FILE]\n"
    "  --listen HOST:PORT   where clients connect (default 127.0.0.1:7420; another address only when asked;\n"
    "                       port 0 takes a free one)\n"
    "  --data DIR           the rooms' logs (default: the private data folder's server/)\n"
    "  --threads N          threads of the event loop (default: the cores)\n"
    "  --max-rooms N        rooms open at once (default 10000)\n"
    "  --turn-seconds S     the turn timer of a room whose host chose none: 0 (off), 15, 30 or 60 (default 0)\n"
    "  --rooms-per-address N  open rooms one address may create (default 8)\n"
    "  --messages-per-second N  what one connection may send (default 20, bursts of twice that)\n"
    "  --redis redis://HOST:PORT  one of several servers sharing a room directory in that Redis: each room\n"
    "                       is owned by one server on a lease and logged in Redis, a client asking another\n"
    "                       server is sent to its owner, and a dead server's rooms are taken over\n"
    "                       (without it: this server alone, its rooms' logs in --data)\n"
    "  --advertise URL      with --redis: the ws:// or wss:// address clients are sent to for this server's\n"
    "                       rooms (default ws://HOST:PORT/ of --listen)\n"
    "  --lease-seconds S    with --redis: how long a room's lease lasts unrenewed (default 3)\n"
    "  --seed-key-file FILE with --redis, and needed there: the key the servers seal the rooms' dice seeds\n"
    "                       with in Redis, the same file on every server: 64 hexadecimal digits, readable\n"
    "                       by the server's user alone (e.g. openssl rand -hex 32 > FILE; chmod 600 FILE)\n"
    "  --tls-cert FILE      serve wss:// with this certificate chain (PEM) ...\n"
    "  --tls-key FILE       ... and its private key (PEM); without both, plain ws://\n"
    "  --help               this text\n"
    "Clients connect to ws://HOST:PORT/ (wss:// with TLS); the protocol is docs/online-protocol.md.\n";

// Splits HOST:PORT ([::1]:PORT for IPv6).
bool SplitListen(const std::string& text, std::string& host, int& port, std::string& why) {
    // The last colon is the separator, because an IPv6 host has colons of its own: [::1]:7420
    // gives the host ::1 and port 7420. A text without a colon, or with nothing before it, is
    // refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        why = "--listen \"" + text + "\" is not HOST:PORT";
        return false;
    }
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string err;
    // The parser's own message is dropped for one that quotes the whole --listen text. Port 0 is
    // accepted, and host has already been written when the port turns out bad.
    auto p = ParseWholeNumber("--listen", text.substr(colon + 1), 0, 65535, err);
    if (!p) {
        why = "--listen \"" + text + "\": the port is not a whole number from 0 to 65535";
        return false;
    }
    port = static_cast<int>(*p);
    return true;
}

// Returns 0 after --help or an orderly stop, 1 when the server cannot start, and 2 when the flags
// or settings do not fit together. All the checks come before the server is started.
int RunServe(const std::vector<std::string>& args) {
    std::string listen = "127.0.0.1:7420";
    std::filesystem::path data, seedKeyFile;
    server::ServerOptions o;
    bool help = false;
    Flags flags;
    flags.Text("--listen", listen);
    flags.Path("--data", data);
    flags.Path("--tls-cert", o.tlsCert);
    flags.Path("--tls-key", o.tlsKey);
    flags.Integer("--threads", o.threads, 1, 256);
    flags.Integer("--max-rooms", o.maxRooms, 1, 1'000'000);
    flags.Integer("--rooms-per-address", o.limits.roomsPerAddress, 1, 1'000'000);
    flags.Number("--messages-per-second", o.limits.messagesPerSecond, 1, 1e6);
    // The callback returns an empty string to accept a value and a message to refuse it. Comparing
    // the exact texts first means std::stoi only sees one of four known numbers; 015, for example,
    // is refused.
    flags.Value("--turn-seconds", [&](const std::string& v) -> std::string {
        if (v == "0" || v == "15" || v == "30" || v == "60") {
            o.turnSeconds = std::stoi(v);
            return {};
        }
        return "--turn-seconds \"" + v + "\" is not 0, 15, 30 or 60";
    });
    flags.Text("--redis", o.redis);
    flags.Text("--advertise", o.advertise);
    flags.Number("--lease-seconds", o.leaseSeconds, 1, 60);
    flags.Path("--seed-key-file", seedKeyFile);
    flags.Switch("--help", help);
    if (!flags.Parse(args)) {
        std::fprintf(stderr, "ludo serve: %s\n%s", flags.Error().c_str(), kServeHelp);
        return 2;
    }
    // Tested before the flags are checked against each other, so help is printed even beside an
    // incomplete setup; a flag that does not parse still wins over it.
    if (help) {
        std::fputs(kServeHelp, stdout);
        return 0;
    }
    // Derived after parsing so that it follows --messages-per-second: a rate of 50 gives a burst
    // of 100.
    o.limits.messageBurst = 2 * o.limits.messagesPerSecond;
    std::string why;
    if (!SplitListen(listen, o.host, o.port, why)) {
        std::fprintf(stderr, "ludo serve: %s\n", why.c_str());
        return 2;
    }
    if (!o.advertise.empty()) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        const bool ws = o.advertise.rfind("ws://", 0) == 0 || o.advertise.rfind("wss://", 0) == 0;
        if (o.redis.empty() || !ws || o.advertise.size() > 200 ||
            o.advertise.find_first_of(" \t\r\n") != std::string::npos) {
            std::fprintf(stderr, "ludo serve: --advertise takes a ws:// or wss:// address (at most 200 characters), with --redis\n");
            return 2;
        }
    }
    // A wildcard address says where to listen but is no address a client can be sent to, so it
    // cannot stand in for --advertise. SplitListen has already removed the brackets, so [::]:7420
    // is caught as well.
    if (!o.redis.empty() && o.advertise.empty() && (o.host == "0.0.0.0" || o.host == "::")) {
        std::fprintf(stderr, "ludo serve: listening on every address with --redis needs --advertise ws://NAME:PORT/, the address players are sent to\n");
        return 2;
    }
    if (!seedKeyFile.empty() && o.redis.empty()) {
        std::fprintf(stderr, "ludo serve: --seed-key-file goes with --redis (one server keeps its rooms' seeds in --data)\n");
        return 2;
    }
    if (!o.redis.empty()) {
        if (seedKeyFile.empty()) {
            std::fprintf(stderr, "ludo serve: --redis needs --seed-key-file FILE, the key the servers seal the rooms' dice seeds with\n");
            return 2;
        }
        // On failure the result is empty and the reason is in why.
        o.seedKey = server::ReadSeedKeyFile(seedKeyFile, why);
        if (!o.seedKey) {
            std::fprintf(stderr, "ludo serve: %s\n", why.c_str());
            return 2;
        }
    }
    // Settled with --redis too, so a machine without a home folder needs --data in either case.
    if (data.empty()) {
        const auto paths = engine::AppPaths::FromEnvironment();
        if (paths.dataDir.empty()) {
            std::fprintf(stderr, "ludo serve: no home folder for the rooms' logs; give --data DIR\n");
            return 2;
        }
        data = paths.dataDir / "server";
    }
    o.data = data;
    o.log = [](std::string_view line) {
        // A string_view need not end in a null byte, so the length is passed along. Flushing after
        // each line gets it out at once even when stdout is a pipe or a file, where it would
        // otherwise sit in the buffer.
        std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stdout);
    };
    // The event loop's threads do not take the stop signals; this thread waits for them.
    sigset_t stopSignals;
    // The signals have to be blocked before Server::Start, because new threads inherit the mask of
    // the thread that creates them. sigwait also needs them blocked: otherwise Ctrl+C would end
    // the process by default, without reaching Stop().
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed would otherwise end the whole process with
    // SIGPIPE; ignored, it comes back as a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    auto server = server::Server::Start(o, why);
    if (!server) {
        std::fprintf(stderr, "ludo serve: %s\n", why.c_str());
        return 1;
    }
    if (o.redis.empty())
        std::printf("ludo serve: ready on %s (rooms' logs in %s)\n", server->Url().c_str(), data.c_str());
    else
        std::printf("ludo serve: ready on %s (rooms and their logs in %s)\n", server->Url().c_str(), o.redis.c_str());
    // Flushed now because the thread is about to block, and a program waiting for the ready line
    // through a pipe would not see it.
    std::fflush(stdout);
    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives; both lead to the same stop, so sig is not looked at
    // afterwards.
    sigwait(&stopSignals, &sig);
    // The rooms are counted before Stop(), while the server is still running.
    std::printf("ludo serve: stopping (%d rooms open, kept in their logs)\n", server->OpenRooms());
    server->Stop();
    return 0;
}

// Constructing this object at program start enters the command with its name, its line of usage
// and the function to run, so no other code has to name RunServe.
CommandRegistration registration{{"serve", "serve [--listen HOST:PORT] [--data DIR] ...   the online game server (ludo serve --help)", RunServe}};

}  // namespace

}  // namespace ludo::app
