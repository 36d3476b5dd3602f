// The ad clients: both draw their advertisements themselves; they differ in where creatives come
// from. Local: built-in creatives for the network's published test units only. http: one GET per
// load from the ads URL, <ads>/banner or <ads>/interstitial with the unit and the request's extra
// parameters in the query, answered by {"headline","body","link"} (204 or 404: no advertisement).
#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/json.hpp"
#include "online/clients/ad_display.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"

namespace ludo::clients {

namespace {

// Loads end on the main thread in a later frame, as a network's would; none after the client goes.
class CreativeFetcher {
public:
    virtual ~CreativeFetcher() = default;
    // Without a creative, the string passed to done says why; it becomes the text of the
    // failed-to-load event.
    virtual void Fetch(AdKind kind, const std::string& unit, const AdRequest& request,
                       std::function<void(std::optional<AdCreative>, std::string)> done) = 0;
};

class LocalCreatives : public CreativeFetcher {
public:
    LocalCreatives(const ClientContext& c) : poster_(c.mainThread) {}
    void Fetch(AdKind kind, const std::string& unit, const AdRequest&,
               std::function<void(std::optional<AdCreative>, std::string)> done) override {
        std::optional<AdCreative> creative;
        std::string message;
        // Kind and unit must match together: the banner test unit requested as an interstitial
        // falls through to the message.
        if (kind == AdKind::Banner && unit == kTestBannerUnit) {
            creative = AdCreative{"Test Ad", "A test banner: nothing is advertised", LUDO_STORE_URL};
        } else if (kind == AdKind::Interstitial && unit == kTestInterstitialUnit) {
            creative = AdCreative{"Test Ad", "A test interstitial: nothing is advertised", LUDO_STORE_URL};
        } else {
            message = "No fill: the local ad client has creatives only for the test " +
                      std::string(kind == AdKind::Banner ? "banner" : "interstitial") + " unit, not " + unit;
        }
        // The answer is already known but is still posted, so LoadAd returns before done runs, as
        // it does with the http fetcher.
        poster_.Post([done = std::move(done), creative = std::move(creative), message = std::move(message)] {
            done(creative, message);
        });
    }

private:
    MainThreadPoster poster_;
};

// Fetches creatives on a worker and hands each result back through the main thread poster.
class HttpCreatives : public CreativeFetcher {
public:
    // An unusable address does not stop construction: url_ stays empty and each load then fails
    // with a message from Get.
    HttpCreatives(const ServicesSettings& s, const ClientContext& c)
        : settings_(s), url_(Url::Parse(s.adsUrl, nullptr)), poster_(c.mainThread) {}
    // Jobs capture this object and read settings_, url_ and poster_, so the worker is stopped
    // before those members are destroyed.
    ~HttpCreatives() override { worker_.Stop(); }

    void Fetch(AdKind kind, const std::string& unit, const AdRequest& request,
               std::function<void(std::optional<AdCreative>, std::string)> done) override {
        // The job runs after Fetch has returned, so it takes copies of the unit and the request;
        // the references would no longer be valid. It is mutable so that done can be moved
        // onwards.
        worker_.Run([this, kind, unit, request, done = std::move(done)]() mutable {
            std::string message;
            std::optional<AdCreative> creative = Get(kind, unit, request, message);
            // A client that is shutting down gets no answer at all: done is neither posted nor
            // called.
            if (worker_.Stopping()) return;
            poster_.Post([done = std::move(done), creative = std::move(creative), message = std::move(message)] {
                done(creative, message);
            });
        });
    }

private:
    // Runs on the worker. An empty result comes with its reason in message, except when the
    // request was stopped, since Fetch discards the result while stopping.
    std::optional<AdCreative> Get(AdKind kind, const std::string& unit, const AdRequest& request, std::string& message) {
        if (!url_) {
            message = "The ads URL is not usable";
            return std::nullopt;
        }
        std::string path = url_->PathWith(kind == AdKind::Banner ? "banner" : "interstitial");
        // A path such as /ads/banner gets ?unit=..., and the extras follow with &, for example
        // &max_ad_content_rating=G. If the path already holds a query, the unit joins it with &
        // instead.
        path += (path.find('?') == std::string::npos ? "?" : "&");
        path += "unit=" + UrlEncode(unit);
        for (const auto& [k, v] : request.extras) path += "&" + UrlEncode(k) + "=" + UrlEncode(v);
        HttpRequest r = MakeRequest(settings_, "GET", *url_, path);
        // Limits the answer to 65,536 bytes; a creative is just three short texts.
        r.maxBytes = 64 * 1024;
        const HttpAnswer a = Perform(r, worker_);
        if (a.stopped) return std::nullopt;
        // Tested before the general failure check, so that a server with nothing to offer is
        // reported as no fill. The status counts only if the exchange itself had no error.
        if (a.error.empty() && (a.status == 204 || a.status == 404)) {
            message = "No fill for the unit " + unit;
            return std::nullopt;
        }
        if (!a.Ok()) {
            message = "The ad request failed: " + a.Describe();
            return std::nullopt;
        }
        auto c = ParseAdCreative(a.body);
        if (!c) message = "The advertisement's answer is not a creative";
        return c;
    }

    ServicesSettings settings_;
    std::optional<Url> url_;
    MainThreadPoster poster_;
    Worker worker_{2};
};

// The client behind both forms: the views share one screen, and only the fetcher passed in
// differs.
class DrawingAds : public IAdNetworkClient {
public:
    DrawingAds(const ClientContext& c, std::unique_ptr<CreativeFetcher> fetcher)
        : screen_(std::make_shared<AdScreen>()), fetcher_(std::move(fetcher)) {
        screen_->scene = c.scene;
        screen_->links = c.links;
        screen_->mainThread = c.mainThread;
    }
    ~DrawingAds() override { *alive_ = false; }

    // The app id is not used, so ads can be created whether or not this has been called.
    void Initialize(const std::string&) override {}

    std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override {
        return MakeBannerView(screen_, Source(), unitId, size, position);
    }
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) override {
        return MakeInterstitialAd(screen_, Source(), unitId);
    }

private:
    // Views may outlive the client (their owner goes with the scene); a load asked of a client that
    // is gone never ends.
    CreativeSource Source() {
        // Captures the bare fetcher pointer instead of the client. That pointer is valid only
        // while the client lives, so the flag must be tested before it is used.
        return [alive = std::weak_ptr<bool>(alive_), fetcher = fetcher_.get(), scene = screen_->scene](
                   AdKind kind, const std::string& unit, const AdRequest& request,
                   std::function<void(std::optional<AdCreative>, std::string)> done) {
            if (alive.expired()) return;
            if (!scene) {
                // Called directly, inside LoadAd, but the view posts its failure event, so
                // subscribers still hear of it later.
                done(std::nullopt, "No screen to show advertisements on");
                return;
            }
            fetcher->Fetch(kind, unit, request, std::move(done));
        };
    }

    std::shared_ptr<AdScreen> screen_;
    std::unique_ptr<CreativeFetcher> fetcher_;
    // Declared last and so destroyed first: the weak copies held by the views have expired before
    // fetcher_ is freed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::optional<AdCreative> ParseAdCreative(std::string_view answer) {
    // A failed parse becomes a discarded value, which is not an object, so the next check rejects
    // broken JSON and other JSON types alike.
    const auto j = engine::ParseJson(answer).value_or(nlohmann::json::value_t::discarded);
    if (!j.is_object()) return std::nullopt;
    // A key of the wrong type counts as absent: {"headline":"Hi","link":5} gives a creative with
    // an empty link, while a numeric headline leaves it empty and the answer is refused.
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    AdCreative c{text("headline"), text("body"), text("link")};
    if (c.headline.empty()) return std::nullopt;
    return c;
}

std::unique_ptr<IAdNetworkClient> MakeLocalAds(const ServicesSettings&, const ClientContext& c) {
    return std::make_unique<DrawingAds>(c, std::make_unique<LocalCreatives>(c));
}

std::unique_ptr<IAdNetworkClient> MakeHttpAds(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<DrawingAds>(c, std::make_unique<HttpCreatives>(s, c));
}

}  // namespace ludo::clients
