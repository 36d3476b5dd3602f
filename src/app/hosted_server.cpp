/*
 * Runs one game server inside the game's own process and reports how to reach it. A start first
 * stops the server already held, tries the usual port, then falls back to a free one, and fills in
 * one address for this game and one for friends. Start and stop share the single server kept in a
 * function-local static, with no lock here, so their calls must not overlap.
 */
#include "app/hosted_server.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <memory>

#include "engine/log.hpp"
#include "online/clients/services_settings.hpp"
#include "server/server.hpp"

namespace ludo::app {

namespace {
constexpr int kUsualPort = 7420;

std::unique_ptr<server::Server>& Hosted() {
    static std::unique_ptr<server::Server> s;
    return s;
}

// The machine's first IPv4 address on a network (not loopback), as text; empty when none is up.
std::string NetworkAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface can come without an address, so the null test must precede reading the
        // family.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}
}  // namespace

bool StartHostedServer(std::string& url, std::string& address, std::string& why) {
    // Must come first: an earlier server may still hold the usual port.
    StopHostedServer();
    server::ServerOptions o;
    o.host = "0.0.0.0";  // friends on the same network reach it
    o.port = kUsualPort;
    o.maxRooms = 1;      // this room only
    o.threads = 1;
    if (const auto& settings = LaunchServicesSettings(); settings && !settings->dataFolder.empty())
        o.data = settings->dataFolder / "hosted-server";
    auto s = server::Server::Start(o, why);
    if (!s) {
        o.port = 0;  // the usual port is taken: any free one
        s = server::Server::Start(o, why);
    }
    // After a second failure url and address keep the caller's values.
    if (!s) return false;
    // With port 0 the real number is known only after the start.
    const int port = s->Port();
    url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    const std::string ip = NetworkAddress();
    address = ip.empty() ? std::string() : port == kUsualPort ? ip : ip + ":" + std::to_string(port);
    engine::Log("Hosting: a game server in this game listens on every address of this machine, port " +
                std::to_string(port) + ", for this room only");
    Hosted() = std::move(s);
    return true;
}

void StopHostedServer() {
    if (auto& s = Hosted()) {
        s->Stop();
        s.reset();
    }
}

}  // namespace ludo::app
