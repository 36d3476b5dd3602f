// The analytics queue: events written per second (each committed before LogEvent returns), and
// the time a queue of 1,000 events takes to drain to a collector on this machine.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/devices.hpp"
#include "online/clients/analytics_queue.hpp"
#include "online/clients/forms.hpp"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "ludo_analytics_bench_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// LogEvent of the queue form, as the game calls it: items per second is events written.
void BM_AnalyticsLogEvent(benchmark::State& state) {
    TempFolder folder;
    engine::MainThreadQueue queue;
    ludo::ClientContext context;
    context.mainThread = &queue;
    auto analytics = ludo::clients::MakeQueuedAnalytics(ludo::ServicesSettings::Defaults(folder.path), context);
    analytics->LogEvent("warm-up");  // opens the queue
    for (auto _ : state) analytics->LogEvent("Dark_WithBot_Four_Green");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyticsLogEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A collector on loopback that accepts every batch.
class Collector {
public:
    Collector() {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            received_ += static_cast<int>(std::count(req.body.begin(), req.body.end(), '{'));
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Collector() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> received_{0};
};

// From the sender's start to an empty queue, for 1,000 events queued beforehand (two batches of
// 500 by default). Real time, as the sender works on its own thread.
void BM_AnalyticsDrain1000(benchmark::State& state) {
    Collector collector;
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder folder;
        ludo::ServicesSettings settings = ludo::ServicesSettings::Defaults(folder.path);
        {
            auto q = ludo::AnalyticsQueue::Open(folder.path / ludo::kAnalyticsQueueFile, 100000, nullptr);
            for (int i = 0; i < 1000; ++i) q->Append("LUDO_GameWin", std::chrono::system_clock::now());
        }
        auto watch = ludo::AnalyticsQueue::Open(folder.path / ludo::kAnalyticsQueueFile, 100000, nullptr);
        settings.analyticsUrl = collector.Url();
        engine::MainThreadQueue queue;
        ludo::ClientContext context;
        context.mainThread = &queue;
        auto analytics = ludo::clients::MakeQueuedAnalytics(settings, context);
        state.ResumeTiming();
        analytics->SetAnalyticsCollectionEnabled(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!watch->Oldest(1).empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the queue did not drain in 30 s");
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        analytics.reset();
        watch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AnalyticsDrain1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
