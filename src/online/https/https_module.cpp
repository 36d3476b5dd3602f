// The https module (ludo-https.so): performs one request with the http library, with OpenSSL for
// https. Loaded by the game on its first request to a server; see online/clients/https_module.hpp.
//
// The library reads an answer's head without a limit and has no deadline for a whole request, so
// the connection is read through a stream of our own that counts the head's bytes and lines, and a
// watchdog ends the connection when the request's deadline passes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "online/clients/https_module.hpp"

namespace ludo::clients::https {
namespace {

using Clock = std::chrono::steady_clock;

void SetTimeout(double seconds, const std::function<void(time_t, time_t)>& set) {
    const double s = std::max(seconds, 0.001);
    const auto whole = static_cast<time_t>(std::floor(s));
    set(whole, static_cast<time_t>((s - static_cast<double>(whole)) * 1e6));
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

std::string BytesText(std::size_t bytes) {
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

int Milliseconds(double seconds) { return static_cast<int>(std::clamp(seconds * 1000, 1.0, 1e9)); }

// What one request may still take, shared by its stream (the request's thread) and its watchdog.
class Budget {
public:
    explicit Budget(const HttpRequest& r)
        : maxHeadBytes_(r.maxHeaderBytes), maxHeadLines_(static_cast<std::size_t>(std::max(r.maxHeaderLines, 1))),
          endsWithHead_(static_cast<bool>(r.onData)), deadlineSeconds_(r.deadlineSeconds) {}

    // Counts `size` bytes handed to the head's reader; false (and the limit noted) past a limit.
    bool TakeHead(const char* data, std::size_t& size) {
        if (headDone_) return true;
        const std::size_t room = maxHeadBytes_ - headBytes_;
        if (room == 0) return Hit("the server sent more than " + BytesText(maxHeadBytes_) + " of headers");
        size = std::min(size, room);
        headLines_ += static_cast<std::size_t>(std::count(data, data + size, '\n'));
        // The status line and the blank line that ends the head are not headers.
        if (headLines_ > maxHeadLines_ + 2) return Hit("the server sent more than " + std::to_string(maxHeadLines_) + " header lines");
        headBytes_ += size;
        return true;
    }
    void HeadArrived() {
        std::lock_guard lock(mutex_);
        headDone_ = true;
        wake_.notify_all();
    }
    bool Hit(std::string why) {
        std::lock_guard lock(mutex_);
        if (limit_.empty()) limit_ = std::move(why);
        return false;
    }
    // The limit that ended the request, in words; empty when none did.
    std::string Limit() const {
        std::lock_guard lock(mutex_);
        if (deadlinePassed_)
            return std::string(endsWithHead_ ? "no answer" : "no complete answer") + " within " + SecondsText(deadlineSeconds_);
        return limit_;
    }
    bool DeadlinePassed() const {
        std::lock_guard lock(mutex_);
        return deadlinePassed_;
    }

    // A connection's socket: the watchdog keeps a descriptor of its own, so that it never ends
    // another connection that took the number after this one was closed.
    void Watch(int socket) {
        std::lock_guard lock(mutex_);
        if (watched_ >= 0) close(watched_);
        watched_ = fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (deadlinePassed_ && watched_ >= 0) shutdown(watched_, SHUT_RDWR);
    }

    // Ends the connection when the deadline passes first (for a stream: before its head came).
    void RunWatchdog() {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(std::max(deadlineSeconds_, 0.001)));
        std::unique_lock lock(mutex_);
        const bool ended = wake_.wait_until(lock, deadline, [&] { return finished_ || (endsWithHead_ && headDone_); });
        if (ended) return;
        deadlinePassed_ = true;
        if (watched_ >= 0) shutdown(watched_, SHUT_RDWR);
    }
    void Finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        wake_.notify_all();
    }
    ~Budget() {
        if (watched_ >= 0) close(watched_);
    }

private:
    const std::size_t maxHeadBytes_, maxHeadLines_;
    const bool endsWithHead_;
    const double deadlineSeconds_;
    std::size_t headBytes_ = 0, headLines_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool headDone_ = false;  // read by the request's thread unlocked only after it set it itself
    bool finished_ = false;
    bool deadlinePassed_ = false;
    std::string limit_;
    int watched_ = -1;
};

// The connection as the library reads and writes it: plain or through TLS, each wait bounded by
// the time-outs, and the head's bytes counted against the budget.
class LimitedStream final : public httplib::Stream {
public:
    LimitedStream(int fd, SSL* ssl, const HttpRequest& r, Budget& budget)
        : fd_(fd), ssl_(ssl), readMs_(Milliseconds(r.readTimeoutSeconds)), writeMs_(Milliseconds(r.readTimeoutSeconds)),
          readTimeout_(r.readTimeoutSeconds), budget_(budget) {}

    bool is_readable() const override { return off_ < have_ || (ssl_ && SSL_pending(ssl_) > 0) || Wait(POLLIN, readMs_); }
    bool is_writable() const override { return Wait(POLLOUT, writeMs_); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (off_ == have_) {
            const ssize_t n = Fill();
            if (n <= 0) return n;
        }
        std::size_t n = std::min(size, have_ - off_);
        if (!budget_.TakeHead(buffer_ + off_, n)) return -1;
        std::memcpy(ptr, buffer_ + off_, n);
        off_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            if (!Wait(POLLOUT, writeMs_)) return -1;
            if (ssl_) {
                const int r = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
                if (r > 0) return r;
                const int e = SSL_get_error(ssl_, r);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
                return -1;
            }
            const ssize_t r = send(fd_, ptr, size, MSG_NOSIGNAL);
            if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            return r;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // Waits for the socket; a silence as long as the read time-out is noted as the reason.
    bool Wait(short events, int ms) const {
        pollfd p{fd_, events, 0};
        for (;;) {
            const int r = poll(&p, 1, ms);
            if (r > 0) return true;
            if (r == 0) {
                budget_.Hit("the server sent nothing for " + SecondsText(readTimeout_));
                return false;
            }
            if (errno != EINTR) return false;
        }
    }

    ssize_t Fill() {
        off_ = have_ = 0;
        for (;;) {
            if (ssl_) {
                if (SSL_pending(ssl_) <= 0 && !Wait(POLLIN, readMs_)) return -1;
                const int r = SSL_read(ssl_, buffer_, sizeof buffer_);
                if (r > 0) {
                    have_ = static_cast<std::size_t>(r);
                    return r;
                }
                const int e = SSL_get_error(ssl_, r);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
                return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
            }
            if (!Wait(POLLIN, readMs_)) return -1;
            const ssize_t r = recv(fd_, buffer_, sizeof buffer_, 0);
            if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (r > 0) have_ = static_cast<std::size_t>(r);
            return r;
        }
    }

    template <typename Query>
    void Address(Query query, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (query(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    int fd_;
    SSL* ssl_;
    int readMs_, writeMs_;
    double readTimeout_;
    Budget& budget_;
    char buffer_[16 * 1024];
    std::size_t off_ = 0, have_ = 0;
};

// The library's clients with the connection read through a LimitedStream.
class PlainClient final : public httplib::ClientImpl {
public:
    PlainClient(const std::string& host, int port, const HttpRequest& r, Budget& b) : ClientImpl(host, port), request_(r), budget_(b) {}

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> callback) override {
        LimitedStream stream(socket.sock, nullptr, request_, budget_);
        return callback(stream);
    }
    const HttpRequest& request_;
    Budget& budget_;
};

class TlsClient final : public httplib::SSLClient {
public:
    TlsClient(const std::string& host, int port, const HttpRequest& r, Budget& b) : SSLClient(host, port), request_(r), budget_(b) {}

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> callback) override {
        LimitedStream stream(socket.sock, socket.ssl, request_, budget_);
        return callback(stream);
    }
    const HttpRequest& request_;
    Budget& budget_;
};

// The library's failure in words, for the log.
std::string Words(httplib::Error e, const Call& call) {
    const HttpRequest& r = *call.request;
    switch (e) {
        case httplib::Error::Connection: return "could not connect to " + call.origin;
        case httplib::Error::ConnectionTimeout:
            return "could not connect to " + call.origin + " within " + SecondsText(r.connectTimeoutSeconds);
        case httplib::Error::Read: return "the connection broke off before the answer was complete";
        case httplib::Error::Write: return "the request could not be sent";
        case httplib::Error::SSLConnection: return "the secure connection could not be set up";
        case httplib::Error::SSLServerVerification: return "the server's certificate is not trusted (certificate not trusted)";
        case httplib::Error::Compression: return "the answer's compressed body could not be unpacked";
        case httplib::Error::Canceled: return "the request was given up";
        default: return httplib::to_string(e);
    }
}

void Perform(const Call& call, Control& control, HttpAnswer& answer) {
    const HttpRequest& request = *call.request;
    Budget budget(request);
    std::unique_ptr<httplib::ClientImpl> client;
    if (call.https)
        client = std::make_unique<TlsClient>(request.url.host, request.url.port, request, budget);
    else
        client = std::make_unique<PlainClient>(request.url.host, request.url.port, request, budget);
    if (call.https) {
        client->set_ca_cert_path(call.caBundle.c_str());
        client->enable_server_certificate_verification(true);
    }
    SetTimeout(request.connectTimeoutSeconds, [&](time_t s, time_t us) { client->set_connection_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client->set_read_timeout(s, us); });
    SetTimeout(request.readTimeoutSeconds, [&](time_t s, time_t us) { client->set_write_timeout(s, us); });
    client->set_keep_alive(false);
    client->set_follow_location(false);
    client->set_socket_options([&budget](socket_t sock) { budget.Watch(sock); });

    // Stopping the worker shuts the connection, which ends a wait for an answer at once.
    const int hook = control.AddStopHook([&client] { client->stop(); });
    struct Unhook {
        Control& c;
        int id;
        ~Unhook() { c.RemoveStopHook(id); }
    } unhook{control, hook};
    std::thread watchdog([&budget] { budget.RunWatchdog(); });
    struct Join {
        Budget& b;
        std::thread& t;
        ~Join() {
            b.Finish();
            t.join();
        }
    } join{budget, watchdog};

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
        budget.HeadArrived();
        answer.status = r.status;
        answer.retryAfter = r.get_header_value("Retry-After");
        answer.contentType = r.get_header_value("Content-Type");
        // A stream is only a stream when the server says it is one; anything else is not read.
        if (request.onData && !answer.StreamOk()) return false;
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
        result = client->Get(call.path, headers, head, receive);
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
        result = client->send(req);
    }
    const std::string limit = budget.Limit();
    if (control.Stopping()) {
        answer.stopped = true;
        answer.error = "stopped";
    } else if (tooLarge) {
        answer.error = "the answer is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (request.onData && answer.status != 0 && !answer.StreamOk()) {
        answer.error = "the server answered HTTP " + std::to_string(answer.status) +
                       (answer.contentType.empty() ? std::string() : " with " + answer.contentType) + ", not an event stream";
    } else if (budget.DeadlinePassed()) {
        // Even an answer read to its end counts as cut short: its end may have been the watchdog.
        answer.error = limit;
    } else if (!result) {
        answer.error = limit.empty() ? Words(result.error(), call) : limit;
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
