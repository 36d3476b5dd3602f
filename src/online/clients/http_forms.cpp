// The http forms: remote configuration, the realtime database and pictures over http or https.
#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/json.hpp"
#include "online/clients/config_values.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"
#include "online/clients/picture_decode.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

// The URL of a setting already judged by the prerequisite check; a malformed one gives nothing.
std::optional<Url> SettingUrl(const std::string& text) { return Url::Parse(text, nullptr); }

// The wait after a 429 answer whose Retry-After is absent or not a plain number of seconds.
constexpr int kDefaultThrottleSeconds = 60;

// Fetches on the worker and publishes on the main thread: the job works only on its own locals and
// the members set at construction, and the inherited values change in the posted closure through
// FetchEnded.
class HttpRemoteConfig : public ConfigValues {
public:
    HttpRemoteConfig(const ServicesSettings& s, const ClientContext& c)
        : settings_(s), url_(SettingUrl(s.remoteConfigUrl)), poster_(c.mainThread) {}
    // Stops the worker while the settings, URL and poster that its jobs reach through `this` still
    // exist. The other two classes here do the same.
    ~HttpRemoteConfig() override { worker_.Stop(); }

    void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskResult)> done) override {
        // When the last fetch is recent enough to be reused, no job is started and no request
        // made.
        if (ReusedLastFetch(cacheExpiration, poster_, done)) return;
        worker_.Run([this, done = std::move(done)]() mutable {
            // Starts from failure, so that a path below only has to set what differs: the reason,
            // the text, or success.
            LastFetchStatus status = LastFetchStatus::Failure;
            FetchFailureReason reason = FetchFailureReason::Error;
            std::optional<std::map<std::string, ConfigValue>> values;
            std::chrono::system_clock::time_point throttledUntil{};
            std::string why;
            if (!url_) {
                reason = FetchFailureReason::Invalid;
                why = "the remote configuration URL is not usable";
            } else {
                const HttpAnswer a = Perform(MakeRequest(settings_, "GET", *url_), worker_);
                // A stopped worker means the client is going away: nothing is logged or posted,
                // and `done` is not called.
                if (a.stopped) return;
                // Tested before Ok(), which is false for 429 as well and would turn throttling
                // into an ordinary error.
                if (a.status == 429) {
                    reason = FetchFailureReason::Throttled;
                    int seconds = kDefaultThrottleSeconds;
                    // At most six digits and nothing else, so stoi can neither throw nor overflow.
                    // "120" gives 120 seconds; the header's date form, "-5" or a seven-digit
                    // number keeps the default of 60.
                    if (!a.retryAfter.empty() && a.retryAfter.size() < 7 &&
                        a.retryAfter.find_first_not_of("0123456789") == std::string::npos)
                        seconds = std::stoi(a.retryAfter);
                    throttledUntil = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
                    why = "throttled";
                } else if (!a.Ok()) {
                    why = a.Describe();
                } else if ((values = ParseFlat(a.body, &why))) {
                    status = LastFetchStatus::Success;
                } else {
                    // ParseFlat's reason is worded to complete this sentence.
                    why = "the answer is " + why;
                }
            }
            if (status != LastFetchStatus::Success) engine::Log("Remote configuration not fetched: " + engine::Quoted(why));
            poster_.Post([this, status, reason, throttledUntil, why, values = std::move(values), done = std::move(done)]() mutable {
                // The outcome is recorded before `done` runs, so a callback that looks at the
                // values or the fetch status finds the new ones.
                FetchEnded(status, reason, std::move(values), throttledUntil);
                done(status == LastFetchStatus::Success ? TaskResult::Done() : TaskResult::Fail(why));
            });
        });
    }

private:
    ServicesSettings settings_;
    std::optional<Url> url_;
    MainThreadPoster poster_;
    Worker worker_;
};

// Reads and writes the whole database as one JSON document, at the path `.json` under the
// configured URL. Parsing and checking happen on the worker; only the outcome crosses to the main
// thread.
class HttpDatabase : public IDatabaseClient {
public:
    HttpDatabase(const ServicesSettings& s, const ClientContext& c)
        : settings_(s), url_(SettingUrl(s.databaseUrl)), poster_(c.mainThread) {}
    ~HttpDatabase() override { worker_.Stop(); }

    void ReadRootOnce(std::function<void(TaskResult, DataSnapshot)> done) override {
        worker_.Run([this, done = std::move(done)]() mutable {
            TaskResult result;
            DataSnapshot snapshot;
            if (!url_) {
                result = TaskResult::Fail("the database URL is not usable");
            } else {
                const HttpAnswer a = Perform(MakeRequest(settings_, "GET", *url_, url_->PathWith(".json")), worker_);
                if (a.stopped) return;
                if (!a.Ok()) {
                    result = TaskResult::Fail(a.Describe());
                } else if (const auto j = engine::ParseJson(a.body); !j) {
                    // A 2xx answer can still be something else, such as an HTML page from a proxy,
                    // so the body must parse before it counts as data.
                    result = TaskResult::Fail("the database's answer is not JSON");
                } else {
                    snapshot.rawJson = a.body;
                    // The body `null` is valid JSON and means an empty root: the read succeeds,
                    // `rawJson` is "null" and `exists` is false.
                    snapshot.exists = !j->is_null();
                }
            }
            if (result.IsFaulted()) engine::Log("Database not read: " + engine::Quoted(result.error));
            // A failed read hands over a default snapshot, so callers must look at the result
            // first.
            poster_.Post([result, snapshot = std::move(snapshot), done = std::move(done)] { done(result, snapshot); });
        });
    }

    void WriteRootRawJson(std::string rawJson, std::function<void(TaskResult)> done) override {
        worker_.Run([this, rawJson = std::move(rawJson), done = std::move(done)]() mutable {
            TaskResult result;
            if (!url_) {
                result = TaskResult::Fail("the database URL is not usable");
            } else if (!nlohmann::json::accept(rawJson)) {
                // Text that does not parse is refused before any request is made, because the PUT
                // replaces the entire root. accept only checks the syntax; the text is sent
                // exactly as given.
                result = TaskResult::Fail("not JSON");
            } else {
                HttpRequest r = MakeRequest(settings_, "PUT", *url_, url_->PathWith(".json"));
                // The content type stays at the request's default, application/json.
                r.body = std::move(rawJson);
                const HttpAnswer a = Perform(r, worker_);
                if (a.stopped) return;
                if (!a.Ok()) result = TaskResult::Fail(a.Describe());
            }
            if (result.IsFaulted()) engine::Log("Database not written: " + engine::Quoted(result.error));
            poster_.Post([result, done = std::move(done)] { done(result); });
        });
    }

    // The text as configured, even when it did not parse as a URL.
    std::string Address() const override { return settings_.databaseUrl; }

private:
    ServicesSettings settings_;
    std::optional<Url> url_;
    MainThreadPoster poster_;
    Worker worker_;
};

// Fetches pictures from links given per call, so there is no URL member to check. Both downloads
// share Fetch and differ in what is made of the bytes.
class HttpImages : public IImageDownloader {
public:
    HttpImages(const ServicesSettings& s, const ClientContext& c) : settings_(s), codec_(c.codec), poster_(c.mainThread) {}
    ~HttpImages() override { worker_.Stop(); }

    void Download(const std::string& url, std::function<void(std::optional<engine::Image>)> done) override {
        worker_.Run([this, url, done = std::move(done)]() mutable {
            bool stopped = false;
            std::optional<std::string> bytes = Fetch(url, stopped);
            // Fetch gives nothing both for a failure and for a stop, and the flag tells them
            // apart. A failure goes on to PostDecoded with no bytes, so that `done` still hears of
            // it; a stop ends silently.
            if (stopped) return;
            PostDecoded(poster_, codec_, std::move(bytes), "Picture from " + engine::Quoted(url) + " not used: ", std::move(done));
        });
    }

    void DownloadIcon(const std::string& url, int width, int height, std::function<void(std::optional<std::string>)> done) override {
        worker_.Run([this, url, width, height, done = std::move(done)]() mutable {
            bool stopped = false;
            std::optional<std::string> bytes = Fetch(url, stopped);
            if (stopped) return;
            // The size travels with the bytes because the icon is scaled and encoded here on the
            // worker, while Download leaves decoding to the main thread.
            PostIcon(poster_, codec_, std::move(bytes), width, height, "Picture from " + engine::Quoted(url) + " not used: ",
                     std::move(done));
        });
    }

private:
    // Runs on the worker and logs each failure itself. `stopped` is written only once a request
    // was made, so callers must set it to false beforehand.
    std::optional<std::string> Fetch(const std::string& text, bool& stopped) {
        std::string why;
        const auto url = Url::Parse(text, &why);
        if (!url) {
            engine::Log("Picture not fetched: " + engine::Quoted(why));
            return std::nullopt;
        }
        // The link came from the database or a message: plain http would let anyone on the way
        // swap the picture, and would reach any host of the local network.
        if (!url->Fetchable()) {
            engine::Log("Picture not fetched: only https links are fetched (plain http only from this machine), not " +
                        engine::Quoted(text));
            return std::nullopt;
        }
        HttpRequest r = MakeRequest(settings_, "GET", *url);
        // Pictures have a size limit of their own, in place of the general body limit set by
        // MakeRequest.
        r.maxBytes = settings_.maxImageBytes;
        const HttpAnswer a = Perform(r, worker_);
        stopped = a.stopped;
        // Comes before the Ok() test, because a stopped answer carries an error too and would be
        // logged as a failed fetch.
        if (stopped) return std::nullopt;
        if (!a.Ok()) {
            engine::Log("Picture not fetched from " + engine::Quoted(text) + ": " + engine::Quoted(a.Describe()));
            return std::nullopt;
        }
        return a.body;
    }

    ServicesSettings settings_;
    // Borrowed from the context: it must outlive this client and its downloads.
    const engine::IImageCodec* codec_;
    MainThreadPoster poster_;
    Worker worker_{4};
};

}  // namespace

// The classes stay private to this file; callers get them through these functions as interfaces.
std::unique_ptr<IRemoteConfigClient> MakeHttpRemoteConfig(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<HttpRemoteConfig>(s, c);
}

std::unique_ptr<IDatabaseClient> MakeHttpDatabase(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<HttpDatabase>(s, c);
}

std::unique_ptr<IImageDownloader> MakeHttpImages(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<HttpImages>(s, c);
}

}  // namespace ludo::clients
