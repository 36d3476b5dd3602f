// Push messages over http: a server-sent-events stream, read on a worker thread and handed to the
// main thread message by message.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"
#include "online/clients/messages.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

constexpr double kStreamIdleSeconds = 90;  // a silent stream is reopened after this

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
    // Only a 200 answer of type text/event-stream is read as a stream (the module refuses any other
    // before its body). The pause before reopening doubles after every stream that brought no
    // event, up to the longest, and starts again from the first after one that did.
    void Listen() {
        const double first = std::max(settings_.messagesFirstRetrySeconds, 0.01);
        const double longest = std::max(settings_.messagesLongestRetrySeconds, first);
        double pause = first;
        while (!worker_.Stopping()) {
            bool delivered = false;
            SseParser parser([this, &delivered](const SseEvent& e) {
                delivered = true;
                Deliver(e);
            });
            HttpRequest r = MakeRequest(settings_, "GET", *url_);
            r.readTimeoutSeconds = kStreamIdleSeconds;
            r.headers.emplace_back("Accept", "text/event-stream");
            r.onData = [&](const char* data, std::size_t size) { return parser.Feed(data, size); };
            const HttpAnswer a = Perform(r, worker_);
            if (a.stopped) return;
            if (delivered) pause = first;
            char wait[32];
            std::snprintf(wait, sizeof wait, "%g s", pause);
            engine::Log("The push message stream ended (" + engine::Quoted(a.Describe()) + "); reconnecting in " + wait);
            if (!worker_.WaitFor(std::chrono::milliseconds(static_cast<long long>(pause * 1000)))) return;
            pause = std::min(pause * 2, longest);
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
            engine::Log("A push message was not read: " + engine::Quoted(why));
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
