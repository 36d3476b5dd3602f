// The https module (ludo-https.so): performs one request with the http library, with OpenSSL for
// https. Loaded by the game on its first request to a server; see online/clients/https_module.hpp.
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "online/clients/https_module.hpp"

namespace ludo::clients::https {
namespace {

void SetTimeout(double seconds, const std::function<void(time_t, time_t)>& set) {
    const double s = std::max(seconds, 0.001);
    const auto whole = static_cast<time_t>(std::floor(s));
    set(whole, static_cast<time_t>((s - static_cast<double>(whole)) * 1e6));
}

void Perform(const Call& call, Control& control, HttpAnswer& answer) {
    const HttpRequest& request = *call.request;
    httplib::Client client(call.origin);
    if (call.https) {
        client.set_ca_cert_path(call.caBundle.c_str());
        client.enable_server_certificate_verification(true);
    }
    SetTimeout(request.connectTimeoutSeconds, [&](time_t s, time_t us) { client.set_connection_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client.set_read_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client.set_write_timeout(s, us); });
    client.set_keep_alive(false);
    client.set_follow_location(false);

    // Stopping the worker shuts the connection, which ends a wait for an answer at once.
    const int hook = control.AddStopHook([&client] { client.stop(); });
    struct Unhook {
        Control& c;
        int id;
        ~Unhook() { c.RemoveStopHook(id); }
    } unhook{control, hook};

    httplib::Headers headers;
    for (const auto& [k, v] : request.headers) headers.emplace(k, v);
    bool tooLarge = false;
    auto receive = [&](const char* data, size_t size) {
        if (control.Stopping()) return false;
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
        return !control.Stopping();
    };

    httplib::Result result{nullptr, httplib::Error::Unknown};
    if (request.method == "GET") {
        result = client.Get(call.path, headers, head, receive);
    } else {
        // PUT and POST: the answer is small (an acknowledgement), read whole within the limit.
        httplib::Request req;
        req.method = request.method;
        req.path = call.path;
        req.headers = headers;
        req.body = request.body;
        req.set_header("Content-Type", request.contentType);
        req.response_handler = head;
        req.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) { return receive(data, size); };
        result = client.send(req);
    }
    if (control.Stopping()) {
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
}

}  // namespace
}  // namespace ludo::clients::https

extern "C" __attribute__((visibility("default"))) int ludo_https_abi() { return ludo::clients::https::kAbi; }

extern "C" __attribute__((visibility("default"))) void ludo_https_perform(const ludo::clients::https::Call* call,
                                                                        ludo::clients::https::Control* control,
                                                                        ludo::clients::HttpAnswer* answer) {
    try {
        ludo::clients::https::Perform(*call, *control, *answer);
    } catch (const std::exception& e) {
        answer->error = std::string("the request failed: ") + e.what();
    } catch (...) {
        answer->error = "the request failed";
    }
}
