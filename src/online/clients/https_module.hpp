#pragma once
// The boundary between the game and its https module, ludo-https.so, which holds the http library
// and OpenSSL. The game loads the module on its first request to a server, so that a game that
// never goes online, the simulator and the tools map no TLS library at all (OpenSSL alone is a
// few megabytes of every process's memory). Only the game's own plain structures and the standard
// library cross the boundary, and both sides are built together from this header.
#include <functional>
#include <string>

#include "online/clients/http.hpp"

namespace ludo::clients::https {

// Raised whenever anything that crosses the boundary changes; a module of another number is refused.
inline constexpr int kAbi = 2;

inline constexpr const char* kModuleFile = "ludo-https.so";
inline constexpr const char* kAbiSymbol = "ludo_https_abi";
inline constexpr const char* kPerformSymbol = "ludo_https_perform";

// What the module may ask of the worker thread running a request.
class Control {
public:
    virtual bool Stopping() const = 0;
    // The hook runs when the worker stops (it cuts the connection); it stays registered until removed.
    virtual int AddStopHook(std::function<void()> hook) = 0;
    virtual void RemoveStopHook(int id) = 0;

protected:
    ~Control() = default;
};

// One request: the request as the clients made it, with its origin ("https://host:port") and path
// worked out by the game.
struct Call {
    const HttpRequest* request = nullptr;
    std::string origin;
    std::string path;
    bool https = false;
    std::string caBundle;  // the CA store a server's certificate is checked against
};

using AbiFunction = int();
// Fills `answer` (status, body, error, Retry-After, Content-Type, stopped); never throws.
using PerformFunction = void(const Call* call, Control* control, HttpAnswer* answer);

}  // namespace ludo::clients::https
