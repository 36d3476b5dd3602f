#pragma once
// An in-process HTTP server on 127.0.0.1 that stands in for the remote services: per path it can
// answer, delay, fail with any status, drop the connection, or send malformed or over-large bodies.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ludo::test {

struct Behaviour {
    Behaviour(int status = 200, std::string body = {}, std::string contentType = "application/json",
              double delaySeconds = 0, bool dropMidBody = false,
              std::vector<std::pair<std::string, std::string>> headers = {})
        : status(status), body(std::move(body)), contentType(std::move(contentType)), delaySeconds(delaySeconds),
          dropMidBody(dropMidBody), headers(std::move(headers)) {}
    int status;
    std::string body;
    std::string contentType;
    double delaySeconds;    // before answering; cut short when the server stops
    bool dropMidBody;       // announce the body, send half of it, then close the connection
    std::vector<std::pair<std::string, std::string>> headers;
};

class TestServer {
public:
    TestServer() {
        server_.set_read_timeout(2, 0);
        server_.set_write_timeout(2, 0);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() { Stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }

    // Answers every method on `path` this way.
    void On(const std::string& path, Behaviour b) {
        auto handler = [this, path, b](const httplib::Request& req, httplib::Response& res) {
            Record(path, req);
            Answer(b, res);
        };
        server_.Get(path, handler);
        server_.Put(path, handler);
        server_.Post(path, handler);
    }

    httplib::Server& server() { return server_; }

    struct Received {
        std::string method;
        std::string path;
        std::string query;  // the parameters, "k=v&..." in the order they came
        std::string body;
    };
    std::vector<Received> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& r : requests_) n += r.path == path;
        return n;
    }
    void Record(const std::string& path, const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        std::string query;
        for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        requests_.push_back({req.method, path, query, req.body});
    }

    // Waits in a handler for `seconds`, or less when the server stops.
    void Sleep(double seconds) {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
    }

    void Answer(const Behaviour& b, httplib::Response& res) {
        if (b.delaySeconds > 0) Sleep(b.delaySeconds);
        res.status = b.status;
        for (const auto& [k, v] : b.headers) res.set_header(k, v);
        if (b.dropMidBody) {
            const std::string body = b.body;
            res.set_content_provider(body.size(), b.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0) sink.write(body.data(), body.size() / 2);
                return offset == 0;  // the second call ends the connection with half the body sent
            });
            return;
        }
        res.set_content(b.body, b.contentType);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::vector<Received> requests_;
};

}  // namespace ludo::test
