// Push messages over http: a server-sent-events stream, read on a worker thread and handed to the
// main thread message by message.
#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"
#include "online/clients/messages.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

constexpr double kStreamIdleSeconds = 90;   // a silent stream is reopened after this
constexpr int kFirstPauseMs = 1000;         // before reconnecting; doubles up to the most
constexpr int kLongestPauseMs = 60000;

class HttpMessaging : public IMessagingClient {
public:
    HttpMessaging(const ServicesSettings& s, const ClientContext& c)
        : settings_(s), url_(Url::Parse(s.messagesUrl, nullptr)), poster_(c.mainThread) {}
    ~HttpMessaging() override { worker_.Stop(); }

protected:
    void SubscriptionsChanged() override {
        if (started_ || !HasHandlers() || !url_) return;
        started_ = true;
        worker_.Run([this] { Listen(); });
    }

private:
    void Listen() {
        int pause = kFirstPauseMs;
        while (!worker_.Stopping()) {
            SseParser parser([this](const SseEvent& e) { Deliver(e); });
            HttpRequest r = MakeRequest(settings_, "GET", *url_);
            r.readTimeoutSeconds = kStreamIdleSeconds;
            r.headers.emplace_back("Accept", "text/event-stream");
            bool received = false;
            r.onData = [&](const char* data, std::size_t size) {
                received = true;
                return parser.Feed(data, size);
            };
            const HttpAnswer a = Perform(r, worker_);
            if (a.stopped) return;
            if (received) pause = kFirstPauseMs;
            engine::Log("The push message stream ended (" + a.Describe() + "); reconnecting in " +
                        std::to_string(pause / 1000) + " s");
            if (!worker_.WaitFor(std::chrono::milliseconds(pause))) return;
            pause = std::min(pause * 2, kLongestPauseMs);
        }
    }

    void Deliver(const SseEvent& e) {
        if (e.event == "token") {
            poster_.Post([this, token = e.data] { tokenReceived_.Raise(token); });
            return;
        }
        if (!e.event.empty() && e.event != "message") return;
        std::string why;
        auto message = ParsePushMessage(e.data, &why);
        if (!message) {
            engine::Log("A push message was not read: " + why);
            return;
        }
        poster_.Post([this, message = std::move(*message)] { messageReceived_.Raise(message); });
    }

    ServicesSettings settings_;
    std::optional<Url> url_;
    bool started_ = false;
    MainThreadPoster poster_;
    Worker worker_;
};

}  // namespace

std::unique_ptr<IMessagingClient> MakeHttpMessaging(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<HttpMessaging>(s, c);
}

}  // namespace ludo::clients
