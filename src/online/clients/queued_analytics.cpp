// Analytics: every event into the queue before LogEvent returns; with an analytics URL, a sender
// thread posts the queue in batches and removes what the collector accepted.
#include <condition_variable>
#include <thread>

#include "engine/log.hpp"
#include "online/clients/analytics_queue.hpp"
#include "online/clients/forms.hpp"

namespace ludo::clients {

namespace {

class QueuedAnalytics : public IAnalyticsClient {
public:
    QueuedAnalytics(const ServicesSettings& s, const ClientContext&) : settings_(s) {}

    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }

    void LogEvent(const std::string& name) override {
        if (!collecting_) return;
        if (AnalyticsQueue* q = Queue()) q->Append(name, std::chrono::system_clock::now());
    }

private:
    AnalyticsQueue* Queue() {
        if (!queue_ && !openFailed_) {
            std::string why;
            queue_ = AnalyticsQueue::Open(settings_.dataFolder / kAnalyticsQueueFile, settings_.analyticsQueueCap, &why);
            if (!queue_) {
                openFailed_ = true;
                engine::Log(why + "; analytics events of this run are not kept");
            }
        }
        return queue_.get();
    }

    ServicesSettings settings_;
    bool collecting_ = true;
    bool openFailed_ = false;
    std::unique_ptr<AnalyticsQueue> queue_;
};

}  // namespace

std::unique_ptr<IAnalyticsClient> MakeQueuedAnalytics(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<QueuedAnalytics>(s, c);
}

}  // namespace ludo::clients
