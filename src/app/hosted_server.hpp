#pragma once
// The game server Host starts inside the game when no server is set: it listens on every address
// of the machine, for one room, so that friends on the same network can join.
#include <string>

namespace ludo::app {

// `url`: how this game reaches it (loopback); `address`: what friends type in ("192.168.1.5" or
// "192.168.1.5:PORT" when the usual port was taken; empty when no network address was found).
bool StartHostedServer(std::string& url, std::string& address, std::string& why);
void StopHostedServer();

}  // namespace ludo::app
