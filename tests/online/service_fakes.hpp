/*
 * Test doubles that keep their settings and their call records in public fields: a test sets the
 * fields, runs the code under test, lets the queue run and reads the counters and lists back. The
 * fakes that complete later hold a reference to a main-thread queue, which must outlive them, and
 * a callback that captures the fake needs it alive until it has run. Some outcomes are read when
 * the callback runs and others are fixed at the call, so it matters when a test changes a field.
 * The ad fakes post nothing; they write to shared records that outlast the ad objects.
 */
#pragma once
// Stand-ins for the backend and ad clients: each does what the test sets, and hands its completions
// to the main-thread queue as the real clients do, so that handlers run in the next frame step.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/devices.hpp"
#include "engine/image_codec.hpp"
#include "online/clients/ad_client.hpp"
#include "online/clients/analytics_client.hpp"
#include "online/clients/backend_prerequisites.hpp"
#include "online/clients/database_client.hpp"
#include "online/clients/image_downloader.hpp"
#include "online/clients/messaging_client.hpp"
#include "online/clients/remote_config_client.hpp"

namespace ludo::test {

// Plays back a script of dependency states. A plain check answers at once, while a fix, alone or
// with a check after it, completes through the queue.
class FakePrerequisites : public IBackendPrerequisites {
public:
    explicit FakePrerequisites(engine::MainThreadQueue& q) : queue(q) {}
    std::vector<DependencyStatus> checks{DependencyStatus::Available};  // one per check; the last repeats
    int checksRun = 0;
    int fixes = 0;

    DependencyStatus CheckDependencies() override {
        // The index stops at the last entry: with two entries, three checks give entries 0, 1 and
        // 1. The list must hold at least one, because size() - 1 wraps around on an empty vector.
        const auto s = checks[std::min<size_t>(static_cast<size_t>(checksRun), checks.size() - 1)];
        ++checksRun;
        return s;
    }
    std::string Problem() const override { return ""; }
    void FixDependenciesAsync(std::function<void(TaskResult)> done) override {
        ++fixes;
        // A fix reports success whatever `checks` holds and does not change the script; the next
        // state comes from the next entry.
        queue.Post([done] { done(TaskResult::Done()); });
    }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        // The fix is counted at once, but the check runs inside the posted completion, so
        // `checksRun` rises only when the queue runs.
        FixDependenciesAsync([this, done](TaskResult) { done(CheckDependencies()); });
    }

private:
    engine::MainThreadQueue& queue;
};

// Remote configuration with the server's values in `remote`; a fetch ends as `result` says, with
// `info` as the client's information on it.
class FakeRemoteConfig : public IRemoteConfigClient {
public:
    explicit FakeRemoteConfig(engine::MainThreadQueue& q) : queue(q) {}
    std::map<std::string, ConfigValue> remote;
    // The status here decides whether a fetch takes over the server's values, while `result` is
    // only what the callback is told. The two are independent, so a test of a failed fetch sets
    // both.
    ConfigInfo info{LastFetchStatus::Success};
    TaskResult result = TaskResult::Done();
    ConfigDefaults defaults;
    std::vector<std::chrono::seconds> fetches;  // the cache expiry of each fetch
    int activations = 0;

    void SetDefaults(const ConfigDefaults& d) override { defaults = d; }
    void FetchAsync(std::chrono::seconds expiry, std::function<void(TaskResult)> done) override {
        fetches.push_back(expiry);
        queue.Post([this, done] {
            // Read when the queue runs, so a change to `remote` after the call but before the next
            // step still counts. On any other status the values of the last good fetch stay, and
            // the getters see nothing new until activation.
            if (info.lastFetchStatus == LastFetchStatus::Success) fetched_ = remote;
            done(result);
        });
    }
    bool ActivateFetched() override {
        ++activations;
        // Replaces the whole active set, so a key no longer in `remote` falls back to its default.
        // Before the first successful fetch this activates an empty set, and the answer is still
        // true.
        active_ = fetched_;
        return true;
    }
    double GetDouble(const std::string& key) const override {
        const ConfigValue* v = Find(key);
        if (!v) return 0;
        if (auto* d = std::get_if<double>(v)) return *d;
        if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
        // Text is read as far as it forms a number: "2.5" gives 2.5, and text with no leading
        // number gives 0.
        if (auto* s = std::get_if<std::string>(v)) return std::strtod(s->c_str(), nullptr);
        return std::get<bool>(*v) ? 1 : 0;
    }
    std::int64_t GetLong(const std::string& key) const override {
        const ConfigValue* v = Find(key);
        if (!v) return 0;
        if (auto* i = std::get_if<std::int64_t>(v)) return *i;
        if (auto* s = std::get_if<std::string>(v)) return std::strtoll(s->c_str(), nullptr, 10);
        if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
        // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(std::get<double>(*v));
    }
    std::string GetString(const std::string& key) const override {
        const ConfigValue* v = Find(key);
        if (!v) return "";
        if (auto* s = std::get_if<std::string>(v)) return *s;
        if (auto* i = std::get_if<std::int64_t>(v)) return std::to_string(*i);
        if (auto* d = std::get_if<double>(v)) return std::to_string(*d);
        return std::get<bool>(*v) ? "true" : "false";
    }
    ConfigInfo Info() const override { return info; }

private:
    // An active value wins over a default, and null means that neither has the key, which the
    // getters turn into 0 or an empty string. The pointer leads into `active_` or `defaults`, so
    // it must be used before either is replaced.
    const ConfigValue* Find(const std::string& key) const {
        if (auto it = active_.find(key); it != active_.end()) return &it->second;
        for (const auto& [k, v] : defaults)
            if (k == key) return &v;
        return nullptr;
    }
    engine::MainThreadQueue& queue;
    std::map<std::string, ConfigValue> fetched_, active_;
};

// The test plays the push service: events are raised straight from the call, without the queue.
// The handler counts show whether subscriptions were added or removed.
class FakeMessaging : public IMessagingClient {
public:
    void Deliver(const PushMessage& m) const { messageReceived_.Raise(m); }
    void DeliverToken(const std::string& token) const { tokenReceived_.Raise(token); }
    int MessageHandlers() const { return messageReceived_.Count(); }
    int TokenHandlers() const { return tokenReceived_.Count(); }
};

// Records each event, with whether the update prompt was on screen when it came.
class FakeAnalytics : public IAnalyticsClient {
public:
    bool collecting = false;
    std::vector<std::string> events;
    std::vector<bool> promptShown;
    const engine::SceneObject* updatePanel = nullptr;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting = enabled; }
    void LogEvent(const std::string& name) override {
        events.push_back(name);
        // Pushed together with the name, so entry i here belongs to events[i]. Without a panel it
        // records false. Events are recorded even while `collecting` is false.
        promptShown.push_back(updatePanel && updatePanel->ActiveSelf());
    }
};

// The whole database is one JSON text, and the text "null" stands for an empty root.
class FakeDatabase : public IDatabaseClient {
public:
    explicit FakeDatabase(engine::MainThreadQueue& q) : queue(q) {}
    std::string root = "null";
    TaskResult result = TaskResult::Done();
    int reads = 0;
    void ReadRootOnce(std::function<void(TaskResult, DataSnapshot)> done) override {
        ++reads;
        queue.Post([this, done] {
            DataSnapshot s;
            // Both `result` and `root` are read when the queue runs, so a write made after the
            // read call is already seen. If the task did not complete, the callback gets a default
            // snapshot.
            if (result.IsCompleted()) s = {root != "null", root};
            done(result, s);
        });
    }
    void WriteRootRawJson(std::string json, std::function<void(TaskResult)> done) override {
        // The write takes effect at once and reports success later, whatever `result` says; that
        // field governs reads only.
        root = std::move(json);
        queue.Post([done] { done(TaskResult::Done()); });
    }
    std::string Address() const override { return "fake"; }

private:
    engine::MainThreadQueue& queue;
};

// Pictures as text, so that a test can read what was cached: "PNG WxH".
class FakeCodec : public engine::IImageCodec {
public:
    std::optional<engine::Image> Decode(std::string_view bytes, const engine::ImageLimits& limits,
                                        std::string* why) const override {
        int w = 0, h = 0;
        // "PNG 64x32" gives a 64 by 32 picture. Sizes equal to the limits pass, and the check
        // comes before Picture allocates any pixels. The copy to std::string gives sscanf the
        // terminator that a string_view may lack.
        if (std::sscanf(std::string(bytes).c_str(), "PNG %dx%d", &w, &h) != 2 || w <= 0 || h <= 0 ||
            w > limits.maxWidth || h > limits.maxHeight) {
            if (why) *why = "not a picture";
            return std::nullopt;
        }
        return Picture(w, h);
    }
    std::optional<std::string> EncodePng(const engine::Image& image) const override {
        if (image.Empty()) return std::nullopt;
        // Only the size survives encoding, so two pictures of equal size give the same text.
        return "PNG " + std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    static engine::Image Picture(int w, int h) {
        engine::Image i;
        i.width = w;
        i.height = h;
        // Four bytes per pixel, so 2 by 3 takes 24 bytes. The product is formed in int before the
        // cast and must fit in one.
        i.rgba.assign(static_cast<size_t>(w * h * 4), 0x40);
        return i;
    }
};

// Hands out the picture set for a link, or nothing.
class FakeDownloader : public IImageDownloader {
public:
    explicit FakeDownloader(engine::MainThreadQueue& q) : queue(q) {}
    std::map<std::string, engine::Image> pictures;
    std::vector<std::string> requested;
    void Download(const std::string& url, std::function<void(std::optional<engine::Image>)> done) override {
        requested.push_back(url);
        std::optional<engine::Image> picture;
        // Looked up and copied at the call, so a later change to `pictures` does not affect a
        // download under way. An unknown link completes with an empty optional.
        if (auto it = pictures.find(url); it != pictures.end()) picture = it->second;
        queue.Post([done, picture] { done(picture); });
    }
    // The picture scaled as the real downloaders scale it, "encoded" as FakeCodec does.
    void DownloadIcon(const std::string& url, int width, int height, std::function<void(std::optional<std::string>)> done) override {
        requested.push_back(url);
        std::optional<std::string> png;
        if (auto it = pictures.find(url); it != pictures.end()) {
            const engine::Image scaled = engine::ScaledToFit(it->second, width, height);
            // Must keep the form that FakeCodec::Decode parses, or icons made here could not be
            // read back by it.
            png = "PNG " + std::to_string(scaled.width) + "x" + std::to_string(scaled.height);
        }
        queue.Post([done, png] { done(png); });
    }

private:
    engine::MainThreadQueue& queue;
};

// ---- Advertising -------------------------------------------------------------------------------

struct AdRecord {
    // The factories below fill the first four fields by position, so their order matters.
    std::string kind;  // "banner" or "interstitial"
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    std::vector<AdRequest> loads{};
    int shows = 0;
    // LoadAd only notes the request and leaves this false; the test sets it to play a finished
    // load.
    bool loaded = false;
    // Set by Destroy(), whereas `deleted` is set by the destructor, so a test can tell an ad that
    // was dropped without Destroy() from one properly ended.
    bool destroyed = false;
    bool deleted = false;
};

// Shares its record with the network fake, so the record can be read after the ad is gone. It must
// not be null, since even the destructor writes to it.
template <typename Base>
class FakeAd : public Base {
public:
    explicit FakeAd(std::shared_ptr<AdRecord> r) : record(std::move(r)) {}
    ~FakeAd() override { record->deleted = true; }
    void LoadAd(const AdRequest& request) override { record->loads.push_back(request); }
    void Show() override {
        ++record->shows;
        record->loaded = false;  // an interstitial is shown once
    }
    void Destroy() override { record->destroyed = true; }
    const std::string& UnitId() const override { return record->unit; }
    std::shared_ptr<AdRecord> record;
};

class FakeBanner : public FakeAd<IBannerView> {
public:
    using FakeAd::FakeAd;
    // Leaves no trace in the record, so `shows` counts calls to Show and does not tell whether the
    // banner is visible now.
    void Hide() override {}
};

class FakeInterstitial : public FakeAd<IInterstitialAd> {
public:
    using FakeAd::FakeAd;
    bool IsLoaded() const override { return record->loaded && !record->destroyed; }
};

// Every ad object it made stays reachable through its record and, while it lives, through `live`.
class FakeAdNetwork : public IAdNetworkClient {
public:
    std::vector<std::string> initialized;
    std::vector<std::shared_ptr<AdRecord>> made;
    // Not owned: the caller of CreateBanner holds the object, and this pointer is not cleared when
    // it dies. Check `deleted` in its record before using it.
    FakeBanner* banner = nullptr;              // the last banner made
    FakeInterstitial* interstitial = nullptr;  // the last interstitial made

    void Initialize(const std::string& appId) override { initialized.push_back(appId); }
    std::unique_ptr<IBannerView> CreateBanner(const std::string& unit, AdSize size, AdPosition position) override {
        auto r = std::make_shared<AdRecord>(AdRecord{"banner", unit, size, position});
        made.push_back(r);
        auto b = std::make_unique<FakeBanner>(r);
        banner = b.get();
        return b;
    }
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unit) override {
        // Size and position mean nothing for an interstitial here; these values only fill the
        // record.
        auto r = std::make_shared<AdRecord>(AdRecord{"interstitial", unit, AdSize::Banner(), AdPosition::Bottom});
        made.push_back(r);
        auto i = std::make_unique<FakeInterstitial>(r);
        interstitial = i.get();
        return i;
    }
    // Counts every ad made, deleted ones included: a banner replaced by a second one gives 2.
    int Count(const std::string& kind) const {
        return static_cast<int>(std::count_if(made.begin(), made.end(), [&](const auto& r) { return r->kind == kind; }));
    }
};

}  // namespace ludo::test
