#pragma once
// The analytics client the services component sends events through.
#include <string>
#include <vector>

namespace ludo {

class IAnalyticsClient {
public:
    virtual ~IAnalyticsClient() = default;
    // Collection is on until switched off; while off, events are dropped.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    // Logs an event with no parameters (main thread). The queue form has written it to its database
    // before this returns, so a killed app loses nothing; its sender posts it later.
    virtual void LogEvent(const std::string& name) = 0;
    // Whether queued events may be sent on (the player's answer); while not, they wait in the queue.
    // Clients that send nothing anywhere have nothing to hold back.
    virtual void SetSendingAllowed(bool) {}
};

// Keeps the events in memory, for tests and headless runs.
class RecordingAnalytics : public IAnalyticsClient {
public:
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting = enabled; }
    void LogEvent(const std::string& name) override {
        if (collecting) events.push_back(name);
    }
    void SetSendingAllowed(bool allowed) override { sending = allowed; }
    bool collecting = true;
    bool sending = true;
    std::vector<std::string> events;
};

}  // namespace ludo
