#include "online/clients/http.hpp"

#include <httplib.h>

#include <cmath>

#include "online/clients/services_settings.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

// Debian's CA store.
constexpr const char* kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

void SetTimeout(double seconds, const std::function<void(time_t, time_t)>& set) {
    const double s = std::max(seconds, 0.001);
    const auto whole = static_cast<time_t>(std::floor(s));
    set(whole, static_cast<time_t>((s - static_cast<double>(whole)) * 1e6));
}

}  // namespace

std::string HttpAnswer::Describe() const {
    if (!error.empty()) return error;
    return "HTTP " + std::to_string(status);
}

HttpRequest MakeRequest(const ServicesSettings& settings, std::string method, const Url& url, std::string path) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = url;
    r.path = std::move(path);
    r.maxBytes = settings.maxBodyBytes;
    r.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    r.readTimeoutSeconds = settings.readTimeoutSeconds;
    return r;
}

HttpAnswer Perform(const HttpRequest& request, Worker& worker) {
    HttpAnswer answer;
    if (worker.Stopping()) {
        answer.stopped = true;
        answer.error = "stopped";
        return answer;
    }
    httplib::Client client(request.url.Origin());
    if (request.url.Https()) {
        client.set_ca_cert_path(kCaBundle);
        client.enable_server_certificate_verification(true);
    }
    SetTimeout(request.connectTimeoutSeconds, [&](time_t s, time_t us) { client.set_connection_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client.set_read_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client.set_write_timeout(s, us); });
    client.set_keep_alive(false);
    client.set_follow_location(false);

    // Stopping the worker shuts the connection, which ends a wait for an answer at once.
    const int hook = worker.AddStopHook([&client] { client.stop(); });
    struct Unhook {
        Worker& w;
        int id;
        ~Unhook() { w.RemoveStopHook(id); }
    } unhook{worker, hook};

    httplib::Headers headers;
    for (const auto& [k, v] : request.headers) headers.emplace(k, v);
    const std::string path = request.path.empty() ? request.url.path : request.path;
    bool tooLarge = false;
    auto receive = [&](const char* data, size_t size) {
        if (worker.Stopping()) return false;
        if (request.onData) return request.onData(data, size);
        if (answer.body.size() + size > request.maxBytes) {
            tooLarge = true;
            return false;
        }
        answer.body.append(data, size);
        return true;
    };
    auto head = [&](const httplib::Response& r) {
        answer.status = r.status;
        answer.retryAfter = r.get_header_value("Retry-After");
        // Refuse an over-large answer before reading it, when its length is given.
        if (!request.onData && r.has_header("Content-Length")) {
            const std::string len = r.get_header_value("Content-Length");
            if (len.size() > 15 || std::stoull("0" + len) > request.maxBytes) {
                tooLarge = true;
                return false;
            }
        }
        return !worker.Stopping();
    };

    httplib::Result result{nullptr, httplib::Error::Unknown};
    if (request.method == "GET") {
        result = client.Get(path, headers, head, receive);
    } else {
        // PUT and POST: the answer is small (an acknowledgement), read whole within the limit.
        httplib::Request req;
        req.method = request.method;
        req.path = path;
        req.headers = headers;
        req.body = request.body;
        req.set_header("Content-Type", request.contentType);
        req.response_handler = head;
        req.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) { return receive(data, size); };
        result = client.send(req);
    }
    if (worker.Stopping()) {
        answer.stopped = true;
        answer.error = "stopped";
    } else if (tooLarge) {
        answer.error = "the answer is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (!result) {
        answer.error = httplib::to_string(result.error());
        if (result.error() == httplib::Error::SSLServerVerification) answer.error += " (certificate not trusted)";
    } else {
        answer.status = result->status;
    }
    return answer;
}

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace ludo::clients
