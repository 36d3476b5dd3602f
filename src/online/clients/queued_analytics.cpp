// Analytics: every event into the queue before LogEvent returns; with an analytics URL, a sender
// thread posts the queue in batches, oldest first, and removes what the collector accepted.
#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "online/clients/analytics_queue.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

constexpr int kFirstPauseMs = 1000;  // after a failed post; doubles up to the most
constexpr int kLongestPauseMs = 60000;

// The batch as the collector takes it: [{"id","name","time"}], time in milliseconds since 1970 UTC.
std::string BatchJson(const std::vector<QueuedEvent>& events) {
    nlohmann::json batch = nlohmann::json::array();
    for (const QueuedEvent& e : events) batch.push_back({{"id", e.id}, {"name", e.name}, {"time", e.timeMs}});
    return batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class QueuedAnalytics : public IAnalyticsClient {
public:
    QueuedAnalytics(const ServicesSettings& s, const ClientContext&) : settings_(s) {
        if (!s.analyticsUrl.empty()) url_ = Url::Parse(s.analyticsUrl, nullptr);
        sending_ = s.analyticsSending;
    }
    ~QueuedAnalytics() override { worker_.Stop(); }

    void SetAnalyticsCollectionEnabled(bool enabled) override {
        collecting_ = enabled;
        if (enabled) StartSender();
    }

    void SetSendingAllowed(bool allowed) override {
        sending_ = allowed;
        if (allowed) StartSender();
        worker_.Wake();
    }

    void LogEvent(const std::string& name) override {
        if (!collecting_) return;
        AnalyticsQueue* q = Queue();
        if (!q) return;
        q->Append(name, std::chrono::system_clock::now());
        StartSender();
        worker_.Wake();
    }

private:
    AnalyticsQueue* Queue() {
        if (!queue_ && !openFailed_) {
            std::string why;
            if (settings_.dataFolder.empty())
                why = "There is no private data folder";
            else
                queue_ = AnalyticsQueue::Open(settings_.dataFolder / kAnalyticsQueueFile, settings_.analyticsQueueCap, &why);
            if (!queue_) {
                openFailed_ = true;
                engine::Log(why + "; analytics events of this run are not kept");
            }
        }
        return queue_.get();
    }

    void StartSender() {
        if (senderStarted_ || !url_ || !sending_) return;
        AnalyticsQueue* q = Queue();
        if (!q) return;
        senderStarted_ = true;
        worker_.Run([this, q] { Send(*q); });
    }

    // Runs until the client goes: posts what is queued, then waits for more.
    void Send(AnalyticsQueue& q) {
        int pause = kFirstPauseMs;
        bool failing = false;
        while (!worker_.Stopping()) {
            // Held back by the player: the events wait in the queue until sending is allowed again.
            if (!sending_) {
                worker_.WaitFor(std::chrono::milliseconds(kLongestPauseMs));
                continue;
            }
            const std::vector<QueuedEvent> batch = q.Oldest(settings_.analyticsBatchSize);
            if (batch.empty()) {
                worker_.WaitFor(std::chrono::milliseconds(kLongestPauseMs));
                continue;
            }
            HttpRequest r = MakeRequest(settings_, "POST", *url_);
            r.body = BatchJson(batch);
            r.maxBytes = 64 * 1024;
            const HttpAnswer a = Perform(r, worker_);
            if (a.stopped) return;
            if (a.Ok()) {
                std::vector<std::string> ids;
                ids.reserve(batch.size());
                for (const QueuedEvent& e : batch) ids.push_back(e.id);
                // A collector that already has some of these drops them by id, so a batch posted
                // again after a failed removal or a kill is harmless.
                if (q.Remove(ids)) {
                    if (failing) engine::Log("Analytics events are being sent again");
                    failing = false;
                    pause = kFirstPauseMs;
                    continue;
                }
                // Posting them again is harmless, but not in a tight loop.
                if (!failing) engine::Log("Sent analytics events could not be removed from the queue");
                failing = true;
                if (!worker_.WaitFor(std::chrono::milliseconds(pause), /*wakeable=*/false)) return;
                pause = std::min(pause * 2, kLongestPauseMs);
                continue;
            }
            if (!failing)
                engine::Log("Analytics events not sent (" + engine::Quoted(a.Describe()) + "); " + std::to_string(q.Count()) +
                            " wait in the queue");
            failing = true;
            if (!worker_.WaitFor(std::chrono::milliseconds(pause), /*wakeable=*/false)) return;
            pause = std::min(pause * 2, kLongestPauseMs);
        }
    }

    ServicesSettings settings_;
    std::optional<Url> url_;
    bool collecting_ = true;
    std::atomic<bool> sending_{true};  // read by the sender thread
    bool openFailed_ = false;
    bool senderStarted_ = false;
    std::unique_ptr<AnalyticsQueue> queue_;
    Worker worker_;  // last: it stops before the queue goes
};

}  // namespace

std::unique_ptr<IAnalyticsClient> MakeQueuedAnalytics(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<QueuedAnalytics>(s, c);
}

}  // namespace ludo::clients
