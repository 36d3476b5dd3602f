/*
 * Draws banners and interstitials as engine UI objects and reports taps and loads as ad events. A
 * view asks its CreativeSource for a creative, keeps it and posts a loaded event; Show then draws
 * it on the layer that the shared AdScreen hands out. Views, their callbacks and the scene can end
 * in different orders, so callbacks test a weak liveness flag before they touch the view, and a
 * guard component on the canvas marks the screen as gone so that views stop using its objects.
 */
#include "online/clients/ad_display.hpp"

#include "engine/translate.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo::clients {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

constexpr float kCanvasWidth = 480;
constexpr float kCanvasHeight = 854;
constexpr int kAdSortingOrder = 40;  // above the game's canvases and the services' panels

const Color kAdInk{0.13f, 0.13f, 0.13f, 1};
const Color kAdPaper{1, 0.98f, 0.88f, 1};
const Color kAdAccent{0.98f, 0.75f, 0.18f, 1};
const Color kBackdrop{0, 0, 0, 0.72f};

// Tells the views that the canvas, and the scene, are going.
class AdCanvasGuard : public engine::Component {
public:
    // Shared ownership keeps the AdScreen alive until the canvas goes, even if the client and its
    // views are gone by then.
    std::shared_ptr<AdScreen> screen;
    void OnDestroy() override { Forget(); }
    ~AdCanvasGuard() override { Forget(); }

private:
    // Runs from both the hook and the destructor, since a scene freed whole skips the hook; a
    // second run just writes the same values. sceneGone is never reset, so Layer cannot build a
    // new canvas for this screen.
    void Forget() {
        if (!screen) return;
        screen->canvas = screen->bannerLayer = screen->interstitialLayer = nullptr;
        screen->sceneGone = true;
    }
};

using engine::CreateImageObject;

// A text in the creatives' ink.
engine::UIText& Text(engine::Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                     const std::string& text, float fontSize, bool bold) {
    // The creative's texts come from the ad server: cut to what the rectangle holds.
    return engine::CreateTextObject(s, name, parent, pos, size, engine::Shortened(text, engine::CharsThatFit(size, fontSize, bold)),
                                    fontSize, kAdInk, bold);
}

void OpenLink(AdScreen& screen, const std::string& link) {
    if (!screen.links) return;
    // The link can come from the ad server, so its scheme is checked before it reaches the opener.
    if (!engine::ILinkOpener::IsWebLink(link)) {
        engine::Log("The advertisement's link is not an http or https link; not opened");
        return;
    }
    screen.links->Open(link);
}

// What banner and interstitial share: the unit, the creative once loaded, the drawn object and
// events posted to the next frame (so that a handler may destroy the view that raised it).
template <typename Base>
class DrawnAd : public Base {
public:
    // poster_ reads the member screen_ because the parameter has been moved from by then. This
    // relies on screen_ being declared before poster_, as members are initialised in declaration
    // order.
    DrawnAd(std::shared_ptr<AdScreen> screen, CreativeSource source, std::string unitId, AdKind kind)
        : screen_(std::move(screen)), source_(std::move(source)), unitId_(std::move(unitId)), kind_(kind),
          poster_(screen_->mainThread), alive_(std::make_shared<bool>(true)) {}
    ~DrawnAd() override {
        *alive_ = false;
        // The drawn buttons hold handlers that capture this view, so the drawing must not stay
        // behind.
        RemoveDrawing();
    }

    void LoadAd(const AdRequest& request) override {
        if (destroyed_) return;
        std::weak_ptr<bool> alive = alive_;
        source_(kind_, unitId_, request, [this, alive](std::optional<AdCreative> creative, std::string message) {
            // The answer may arrive after the view was freed. The flag is therefore tested first,
            // and destroyed_, which is a member, is read only once the view is known to exist.
            if (alive.expired() || !*alive.lock() || destroyed_) return;
            if (creative) {
                creative_ = std::move(*creative);
                loaded_ = true;
                // The explicit this is required: Base is a template parameter, so its members are
                // not found by plain name.
                Raise(this->OnAdLoaded);
            } else {
                Raise(this->OnAdFailedToLoad, message);
            }
        });
    }

    void Destroy() override {
        // Never reset: a load that answers later and events already posted are dropped. The object
        // itself stays valid until its owner frees it.
        destroyed_ = true;
        loaded_ = false;
        RemoveDrawing();
    }

    const std::string& UnitId() const override { return unitId_; }

protected:
    // Arguments are copied into the posted task, so a failure message outlives the callback that
    // supplied it. The event is held by reference, which is sound because it is part of this view
    // and the flag is tested before it is used.
    template <typename Event, typename... Args>
    void Raise(Event& event, Args... args) {
        std::weak_ptr<bool> alive = alive_;
        poster_.Post([this, alive, &event, args...] {
            if (auto a = alive.lock(); a && *a && !destroyed_) event.Raise(args...);
        });
    }

    void RemoveDrawing() {
        // sceneGone is tested before drawn_ is dereferenced, because the object went with its
        // scene. Clearing the pointer makes a second call harmless, as when the destructor follows
        // Destroy.
        if (drawn_ && !screen_->sceneGone && !drawn_->IsDestroyed()) screen_->scene->Destroy(*drawn_);
        drawn_ = nullptr;
    }

    bool CanDraw() const { return !destroyed_ && loaded_ && screen_->scene && !screen_->sceneGone; }

    std::shared_ptr<AdScreen> screen_;
    CreativeSource source_;
    std::string unitId_;
    AdKind kind_;
    MainThreadPoster poster_;
    std::shared_ptr<bool> alive_;
    // Filled before loaded_ is set. CanDraw requires loaded_, so the Draw methods may dereference
    // this without a check.
    std::optional<AdCreative> creative_;
    bool loaded_ = false;
    bool destroyed_ = false;
    SceneObject* drawn_ = nullptr;
};

class Banner : public DrawnAd<IBannerView> {
public:
    Banner(std::shared_ptr<AdScreen> screen, CreativeSource source, std::string unitId, AdSize size, AdPosition position)
        : DrawnAd(std::move(screen), std::move(source), std::move(unitId), AdKind::Banner), size_(size), position_(position) {}

    void Show() override {
        if (!CanDraw()) return;
        // Drawn once; after Hide the same objects are switched on again instead of being rebuilt.
        if (!drawn_) Draw();
        if (drawn_) drawn_->SetActive(true);
    }
    void Hide() override {
        if (drawn_ && !screen_->sceneGone) drawn_->SetActive(false);
    }

private:
    void Draw() {
        SceneObject* canvas = screen_->Layer(AdKind::Banner);
        if (!canvas) return;
        engine::Scene& s = *screen_->scene;
        const Vec2 size{static_cast<float>(size_.width), static_cast<float>(size_.height)};
        // Positions count from the canvas centre with y upwards. For a 50 high strip this is (854
        // - 50) / 2 = 402, so at the bottom the centre is at -402 and the lower edge at -427, the
        // canvas edge.
        const float y = (kCanvasHeight - size.y) / 2 * (position_ == AdPosition::Bottom ? -1.f : 1.f);
        engine::UIImage& strip =
            CreateImageObject(s, kAdBannerName, canvas, {0, y}, size, "art/ad_banner.svg", kAdPaper, true);
        drawn_ = &strip.gameObject();
        // At width 320 the mark is centred at -138 and spans -153 to -123. The texts are 256 wide,
        // centred at 14, and span -114 to 142, which keeps them clear of the mark.
        CreateImageObject(s, "AdBannerMark", drawn_, {-size.x / 2 + 22, 0}, {30, 18}, "art/ad_mark.svg", kAdAccent,
                          false);
        Text(s, "AdBannerHeadline", drawn_, {14, 9}, {size.x - 64, 22}, creative_->headline, 17, true);
        Text(s, "AdBannerBody", drawn_, {14, -11}, {size.x - 64, 18}, creative_->body, 13, false);
        std::weak_ptr<bool> alive = alive_;
        auto& button = strip.gameObject().AddComponent<engine::UIButton>();
        // The banner opens only on a deliberate tap, never on a key that walks the screen's controls.
        button.keyboardFocus = false;
        button.onClick.push_back([this, alive] {
            if (alive.expired()) return;
            // A tap opens the advertiser's page: the ad opens, the app is left, and on return it closes.
            Raise(OnAdOpening);
            // Raise only posts, so no subscriber runs until this tap has been handled; one that
            // replaces the banner cannot pull it away between these steps.
            OpenLink(*screen_, creative_->link);
            Raise(OnAdLeavingApplication);
            Raise(OnAdClosed);
        });
    }

    AdSize size_;
    AdPosition position_;
};

class Interstitial : public DrawnAd<IInterstitialAd> {
public:
    Interstitial(std::shared_ptr<AdScreen> screen, CreativeSource source, std::string unitId)
        : DrawnAd(std::move(screen), std::move(source), std::move(unitId), AdKind::Interstitial) {}

    // One object is shown at most once: shown_ is never reset, so the next showing needs a new
    // interstitial.
    bool IsLoaded() const override { return loaded_ && !shown_ && !destroyed_; }

    void Show() override {
        if (!IsLoaded() || !CanDraw()) return;
        Draw();
        // Without a canvas nothing was drawn; the ad then still counts as unshown and no opening
        // event goes out.
        if (!drawn_) return;
        shown_ = true;
        Raise(OnAdOpening);
    }

private:
    void Draw() {
        SceneObject* canvas = screen_->Layer(AdKind::Interstitial);
        if (!canvas) return;
        engine::Scene& s = *screen_->scene;
        // The backdrop takes every tap that misses the creative and the close button.
        engine::UIImage& backdrop =
            CreateImageObject(s, kAdInterstitialName, canvas, {0, 0}, {kCanvasWidth, kCanvasHeight},
                              "art/ad_backdrop.svg", kBackdrop, true);
        drawn_ = &backdrop.gameObject();
        // The card is 560 high and centred at 10, so it spans -270 to 290. The close button below
        // is 56 high at 330 and starts at 302, leaving 12 between them.
        engine::UIImage& card =
            CreateImageObject(s, kAdInterstitialCreativeName, drawn_, {0, 10}, {400, 560}, "art/ad_card.svg", kAdPaper,
                              true);
        SceneObject* c = &card.gameObject();
        CreateImageObject(s, "AdInterstitialMark", c, {-160, 250}, {44, 26}, "art/ad_mark.svg", kAdAccent, false);
        Text(s, "AdInterstitialHeadline", c, {0, 60}, {360, 80}, creative_->headline, 40, true);
        Text(s, "AdInterstitialBody", c, {0, -20}, {360, 60}, creative_->body, 22, false);
        Text(s, "AdInterstitialCall", c, {0, -158}, {300, 40}, engine::Tr("Tap to learn more"), 22, true);
        std::weak_ptr<bool> alive = alive_;
        // A tap on the card leaves the interstitial on screen; only the close button ends it and
        // raises closed.
        card.gameObject().AddComponent<engine::UIButton>().onClick.push_back([this, alive] {
            if (alive.expired()) return;
            OpenLink(*screen_, creative_->link);
            Raise(OnAdLeavingApplication);
        });
        engine::UIImage& close =
            CreateImageObject(s, kAdInterstitialCloseName, drawn_, {170, 330}, {56, 56}, "art/close_button.svg",
                              {1, 1, 1, 1}, true);
        close.gameObject().AddComponent<engine::UIButton>().onClick.push_back([this, alive] {
            if (alive.expired()) return;
            // drawn_ is the backdrop, the parent of the card and of this button, so the whole
            // advertisement goes with it.
            RemoveDrawing();
            Raise(OnAdClosed);
        });
    }

    bool shown_ = false;
};

}  // namespace

SceneObject* AdScreen::Layer(AdKind kind) {
    if (!canvas && scene && !sceneGone) {
        canvas = &scene->CreateObject(kAdCanvasName);
        canvas->AddComponent<engine::Canvas>().sortingOrder = kAdSortingOrder;
        // shared_from_this needs this AdScreen to be owned by a shared_ptr already, so it must not
        // be made on the stack or as a plain member.
        canvas->AddComponent<AdCanvasGuard>().screen = shared_from_this();
        // The banner layer has to be created first: ShownBanner looks for the banner under the
        // canvas's child 0, and the interstitial must be drawn over it.
        bannerLayer = &scene->CreateObject("AdBannerLayer", canvas);
        interstitialLayer = &scene->CreateObject("AdInterstitialLayer", canvas);
    }
    if (!canvas) return nullptr;
    return kind == AdKind::Banner ? bannerLayer : interstitialLayer;
}

// Finds the banner by object names alone, so a caller needs only the scene and no AdScreen. The
// result is borrowed from the scene and should be asked for again, not stored, as the banner can
// go at any time.
const engine::UIRect* ShownBanner(const engine::Scene& scene) {
    // The advertisements' canvas sits at the top of the tree, with the banner on its first layer.
    for (const auto& top : scene.Root().Children()) {
        // ChildCount is tested before Child(0) is read, and a canvas that shows no banner does not
        // end the search.
        if (top->Name() != kAdCanvasName || !top->ActiveInHierarchy() || top->ChildCount() == 0) continue;
        for (const auto& banner : top->Child(0)->Children())
            if (banner->Name() == kAdBannerName && banner->ActiveInHierarchy() && !banner->IsDestroyed())
                return banner->GetComponent<engine::UIRect>();
    }
    return nullptr;
}

// The screen must not be null: the view's constructor reads its main thread queue at once.
std::unique_ptr<IBannerView> MakeBannerView(std::shared_ptr<AdScreen> screen, CreativeSource source, std::string unitId,
                                            AdSize size, AdPosition position) {
    return std::make_unique<Banner>(std::move(screen), std::move(source), std::move(unitId), size, position);
}

std::unique_ptr<IInterstitialAd> MakeInterstitialAd(std::shared_ptr<AdScreen> screen, CreativeSource source,
                                                    std::string unitId) {
    return std::make_unique<Interstitial>(std::move(screen), std::move(source), std::move(unitId));
}

}  // namespace ludo::clients
