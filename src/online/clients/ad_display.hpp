#pragma once
// The advertisements the ad client draws itself, as engine UI objects on a canvas of its own above
// the game's: a banner strip at the bottom of the 480 x 854 canvas and a full-screen interstitial
// with a close button. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/clients/ad_client.hpp"
#include "online/clients/worker.hpp"

namespace engine {
class ILinkOpener;
class Scene;
class SceneObject;
class UIRect;
}  // namespace engine

namespace ludo::clients {

struct AdCreative {
    std::string headline;
    std::string body;
    std::string link;  // opened by a tap on the advertisement (http or https only)
};

// An ad server's answer read as a creative: a JSON object whose "headline" is a text that is not
// empty ("body" and "link" are texts when present). Nothing for any other answer.
std::optional<AdCreative> ParseAdCreative(std::string_view answer);

enum class AdKind { Banner, Interstitial };

// Where creatives come from: `done` runs once, on the main thread, with the creative or a message.
using CreativeSource = std::function<void(AdKind kind, const std::string& unitId, const AdRequest& request,
                                          std::function<void(std::optional<AdCreative>, std::string message)> done)>;

// What the views of one client share: the scene they draw in and the canvas they draw on, which
// goes when the scene does.
struct AdScreen : std::enable_shared_from_this<AdScreen> {
    engine::Scene* scene = nullptr;
    engine::ILinkOpener* links = nullptr;
    engine::MainThreadQueue* mainThread = nullptr;
    engine::SceneObject* canvas = nullptr;  // made on first use
    engine::SceneObject* bannerLayer = nullptr;        // under the canvas, drawn first
    engine::SceneObject* interstitialLayer = nullptr;  // drawn over any banner
    bool sceneGone = false;
    // The layer a kind of advertisement is drawn on; nothing once the scene has gone.
    engine::SceneObject* Layer(AdKind kind);
};

// Names of the drawn objects, for scripts that tap them.
inline constexpr const char* kAdCanvasName = "AdCanvas";
inline constexpr const char* kAdBannerName = "AdBanner";
inline constexpr const char* kAdInterstitialName = "AdInterstitial";
inline constexpr const char* kAdInterstitialCreativeName = "AdInterstitialCreative";
inline constexpr const char* kAdInterstitialCloseName = "AdInterstitialClose";

// The banner drawn in this scene while it shows, or nullptr: screens that keep clear of it ask.
const engine::UIRect* ShownBanner(const engine::Scene& scene);

std::unique_ptr<IBannerView> MakeBannerView(std::shared_ptr<AdScreen> screen, CreativeSource source, std::string unitId,
                                            AdSize size, AdPosition position);
std::unique_ptr<IInterstitialAd> MakeInterstitialAd(std::shared_ptr<AdScreen> screen, CreativeSource source,
                                                    std::string unitId);

}  // namespace ludo::clients
