#pragma once
// One http or https request at a time, on a worker thread, with connect and read time-outs, a
// deadline for the whole request, limits on the answer's head and body, certificate checks against the system's CA store, and a prompt end when the
// worker stops.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "online/clients/url.hpp"

namespace ludo {
struct ServicesSettings;
}

namespace ludo::clients {

class Worker;

struct HttpAnswer {
    int status = 0;       // the HTTP status; 0 when no answer came
    std::string body;
    std::string error;    // why no usable answer came, in words (network, time-out, a limit, stopped)
    std::string retryAfter;  // the Retry-After header, if any
    std::string contentType; // the Content-Type header, if any
    bool stopped = false;    // cut short because the worker stopped
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // The head of a server-sent-events stream: 200 with the type text/event-stream (any parameters).
    bool StreamOk() const {
        if (status != 200) return false;
        std::string type = contentType.substr(0, contentType.find(';'));
        while (!type.empty() && type.back() == ' ') type.pop_back();
        for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return type == "text/event-stream";
    }
    // "HTTP 503", or the error, for a log line (it may hold outside text: quote it there).
    std::string Describe() const;
};

struct HttpRequest {
    std::string method = "GET";  // GET, PUT or POST
    Url url;
    std::string path;            // default: url.path
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t maxBytes = 1 << 20;
    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 5;   // the longest silence while waiting for a piece of the answer
    // The whole request, from connecting to the last byte; for a stream (`onData`), until its head.
    double deadlineSeconds = 10;
    std::size_t maxHeaderBytes = 64 * 1024;  // the status line and the headers together
    int maxHeaderLines = 100;
    // For streams: called with each piece of the body as it arrives (the body is then not kept);
    // return false to end the request.
    std::function<bool(const char* data, std::size_t size)> onData;
};

// The request with the settings' time-outs.
HttpRequest MakeRequest(const ServicesSettings& settings, std::string method, const Url& url, std::string path = {});

namespace https {
struct Call;
class Control;
}

// The https module (ludo-https.so: the http library and OpenSSL), loaded on the first request.
// The symbols of a module, from the first of `candidates` that is a module of this game's: one
// whose function `abiSymbol` answers `abi` and that has each of `symbols`. Loaded for the life of
// the process (its threads may still be in it). Each address in the order of `symbols`, or none
// with `error` giving each file's reason, `notOurs` for a file that is no such module.
struct ModuleSymbols {
    std::vector<void*> addresses;  // empty when no candidate is the module
    std::string error;
};
ModuleSymbols LoadModuleSymbols(const std::vector<std::filesystem::path>& candidates, const char* abiSymbol, int abi,
                                const std::vector<const char*>& symbols, const std::string& notOurs);

struct HttpsModule {
    void (*perform)(const https::Call*, https::Control*, HttpAnswer*) = nullptr;
    std::string error;  // why it could not be loaded, naming each file tried
    // The first of `candidates` that is this game's module.
    static HttpsModule Load(const std::vector<std::filesystem::path>& candidates);
    // The one beside the program or where it is installed, loaded once per process.
    static const HttpsModule& Installed();
    // Where Installed looks: beside the program, then where it is installed.
    static std::vector<std::filesystem::path> Candidates();
};

// Runs the request on the calling thread (a thread of `worker`); the worker's Stop cuts it short.
HttpAnswer Perform(const HttpRequest& request, Worker& worker);

// Percent-encodes a query value.
std::string UrlEncode(const std::string& text);

}  // namespace ludo::clients
