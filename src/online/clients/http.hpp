#pragma once
// One http or https request at a time, on a worker thread, with connect and read time-outs, a size
// limit on the answer, certificate checks against the system's CA store, and a prompt end when the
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
    std::string error;    // why no usable answer came (network, time-out, over-large body, stopped)
    std::string retryAfter;  // the Retry-After header, if any
    bool stopped = false;    // cut short because the worker stopped
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // "HTTP 503", or the error, for a log line.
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
    double readTimeoutSeconds = 5;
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
struct HttpsModule {
    void (*perform)(const https::Call*, https::Control*, HttpAnswer*) = nullptr;
    std::string error;  // why it could not be loaded, naming each file tried
    // The first of `candidates` that is this game's module.
    static HttpsModule Load(const std::vector<std::filesystem::path>& candidates);
    // The one beside the program or where it is installed, loaded once per process.
    static const HttpsModule& Installed();
};

// Runs the request on the calling thread (a thread of `worker`); the worker's Stop cuts it short.
HttpAnswer Perform(const HttpRequest& request, Worker& worker);

// Percent-encodes a query value.
std::string UrlEncode(const std::string& text);

}  // namespace ludo::clients
