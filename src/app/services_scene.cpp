#include "app/services_scene.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "engine/image_codec.hpp"
#include "engine/translate.hpp"
#include "engine/ui.hpp"
#include "online/ad_manager.hpp"
#include "online/clients/online_clients.hpp"
#include "online/firebase_manager.hpp"
#include "online/generic_button_behaviour.hpp"
#include "platform/image_codec.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"
#include "ui/privacy.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

const Color kCardDark = Hex(0x455A64);  // the cards of the list on the Dark theme
const Color kGreen = Hex(0x43C44A);
const Color kGrey = Hex(0x90A4AE);
const Color kShade{0, 0, 0, 0.55f};

// A full-screen shade that takes every tap, so that nothing under a dialog reacts.
SceneObject& Shade(Scene& s, const std::string& name, SceneObject* parent) {
    return Flat(s, name, parent, {0, 0}, {480, 854}, kShade, true).gameObject();
}

}  // namespace

// Colours the services' dialogs and list items after the chosen theme, as the game-over screen is.
class ServicesLook : public engine::Component {
public:
    const GameUI* ui = nullptr;
    std::vector<engine::UIImage*> panels;
    std::vector<engine::UIText*> texts;
    SceneObject* list = nullptr;  // the list items are found under it, made after the scene was built

    void Update() override {
        const bool dark = ui && ui->SelectedGameTheme() == GameTheme::Dark;
        const int items = list ? list->ChildCount() : 0;
        if (dark == dark_ && items == items_) return;
        dark_ = dark;
        items_ = items;
        for (auto* p : panels) p->color = dark ? kPanelDark : Color{1, 1, 1, 1};
        for (auto* t : texts) t->color = dark ? kInkDark : kInkLight;
        for (int i = 0; i < items; ++i) Colour(*list->Child(i), dark);
    }
    static void Colour(SceneObject& item, bool dark) {
        if (auto* card = item.GetComponent<engine::UIImage>()) card->color = dark ? kCardDark : Color{1, 1, 1, 1};
        if (SceneObject* name = item.Child(1))
            if (auto* t = name->GetComponent<engine::UIText>()) t->color = dark ? kInkDark : kInkLight;
    }

private:
    bool dark_ = true;  // so that the first step colours everything
    int items_ = -1;
};

// Centres the row's shown buttons, `spacing` apart: the forced prompt's one button sits in the middle.
class ButtonRow : public engine::Component {
public:
    float spacing = 16;  // reference pixels
    void Update() override {
        float width = -spacing;
        for (const auto& b : gameObject().Children())
            if (b->ActiveSelf()) width += b->GetComponent<engine::UIRect>()->size.x + spacing;
        float x = -width / 2;
        for (const auto& b : gameObject().Children()) {
            if (!b->ActiveSelf()) continue;
            const float w = b->GetComponent<engine::UIRect>()->size.x;
            b->localPosition.x = x + w / 2;
            x += w + spacing;
        }
    }
};

engine::ObjectTemplate MakeGameItemTemplate(AudioFX* audio, const GameUI* ui) {
    return [audio, ui](Scene& s, SceneObject* parent) -> SceneObject& {
        engine::UIImage& card = Image(s, "GameItem", parent, {0, 0}, {400, 104}, "promo_item.svg");
        SceneObject& item = card.gameObject();
        Image(s, "GameIcon", &item, {-149, 3}, {78, 78}, "promo_icon.svg");
        Text(s, "GameName", &item, {-2, 3}, {196, 60}, "", 21, true, engine::UIText::Align::Left);
        engine::UIButton& store = WordButton(s, "GameStoreButton", &item, {140, 3}, {104, 46}, engine::Tr("GET"), kGreen, audio);
        store.gameObject().AddComponent<GenericButtonBehaviour>();
        ServicesLook::Colour(item, ui && ui->SelectedGameTheme() == GameTheme::Dark);
        return item;
    };
}

ServicesObjects BuildServices(Scene& scene, GameUI& ui, AudioFX* audio) {
    ServicesObjects out;
    if (!engine::MainCamera(scene)) scene.CreateObject("Main Camera").AddComponent<engine::Camera>();

    SceneObject& services = scene.CreateObject("Services");
    FirebaseManager& firebase = services.AddComponent<FirebaseManager>();
    AdManager& ads = services.AddComponent<AdManager>();
    out.firebase = &firebase;
    out.ads = &ads;

    // ---- The promo canvas: the update prompt and the other-games panel ----
    SceneObject& canvasObj = scene.CreateObject("PromoUICanvas");
    firebase.promoUICanvas = &canvasObj.AddComponent<engine::Canvas>();
    out.promoCanvas = &canvasObj;
    ServicesLook& look = canvasObj.AddComponent<ServicesLook>();
    look.ui = &ui;

    SceneObject& update = Shade(scene, "UpdatePanel", &canvasObj);
    firebase.updatePanel = &update;
    engine::UIImage& dialog = Image(scene, "UpdateDialog", &update, {0, 10}, {400, 340}, "panel.svg", true);
    look.panels.push_back(&dialog);
    SceneObject& header = scene.CreateObject("UpdateHeader", &dialog.gameObject());
    Image(scene, "UpdateIcon", &header, {0, 166}, {92, 92}, "update_icon.svg");
    look.texts.push_back(&Text(scene, "UpdateTitle", &header, {0, 92}, {340, 36}, engine::Tr("UPDATE AVAILABLE"), 26, true));
    look.texts.push_back(&Text(scene, "UpdateMessage", &dialog.gameObject(), {0, 20}, {340, 96}, "", 20));
    SceneObject& row = scene.CreateObject("UpdateButtons", &dialog.gameObject());
    row.localPosition = {0, -100, 0};
    row.AddComponent<ButtonRow>();
    engine::UIButton& updateButton = WordButton(scene, "UpdateButton", &row, {-86, 0}, {156, 56}, engine::Tr("UPDATE"), kGreen, audio);
    updateButton.onClick.push_back([&firebase] { firebase.UpdateApp(); });
    engine::UIButton& dismiss = WordButton(scene, "DismissButton", &row, {86, 0}, {156, 56}, engine::Tr("LATER"), kGrey, audio);
    dismiss.onClick.push_back([&firebase] { firebase.CloseUpdatePanel(); });

    SceneObject& promo = Shade(scene, "GamePromoPanel", &canvasObj);
    firebase.gamePromoPanel = &promo;
    engine::UIImage& promoDialog = Image(scene, "PromoDialog", &promo, {0, -10}, {440, 700}, "panel.svg", true);
    look.panels.push_back(&promoDialog);
    SceneObject& pd = promoDialog.gameObject();
    Image(scene, "PromoIcon", &pd, {0, 336}, {84, 84}, "other_games_icon.svg");
    look.texts.push_back(&Text(scene, "PromoTitle", &pd, {0, 268}, {340, 40}, engine::Tr("MORE GAMES"), 28, true));
    engine::UIButton& close = Button(scene, "PromoCloseButton", &pd, {178, 300}, {56, 56}, "close_button.svg", audio);
    close.onClick.push_back([&firebase] { firebase.CloseVeltoGames(); });
    // The list scrolls in a window under the title, clear of the dialog's rim: a long list is
    // reached by the wheel, a drag, the paging keys or the keyboard's focus moving down it.
    SceneObject& window = Rect(scene, "GameList", &pd, {0, -30}, {412, 552});
    auto& list = window.AddComponent<engine::ScrollView>();
    SceneObject& content = Rect(scene, "GameContent", &window, {0, 0}, {400, 552});
    auto& layout = content.AddComponent<engine::VerticalLayout>();
    layout.top = 268;
    layout.spacing = 12;
    list.content = &content;
    SceneObject& thumb = Flat(scene, "GameListThumb", &window, {201, 0}, {4, 40}, Color{0.56f, 0.64f, 0.68f, 0.8f}).gameObject();
    list.bar = thumb.GetComponent<engine::UIRect>();
    thumb.SetActive(false);
    firebase.gameContentParent = &content;
    firebase.genericGameItem = MakeGameItemTemplate(audio, &ui);
    look.list = &content;

    // ---- The button that opens the panel, on the selection screen: beside the theme tiles, apart
    // from Resume, which has the place left of Play ----
    if (SceneObject* menu = scene.Find("MainSelectionScreen")) {
        engine::UIButton& open =
            Button(scene, "ZorvikGamesButton", menu, {-168, -130}, {70, 70}, "other_games_icon.svg", audio);
        // The panel opens at the top of its list, as a new dialog would.
        open.onClick.push_back([&firebase, &list] {
            list.ScrollTo(0);
            firebase.ShowVeltoGames();
        });
        look.texts.push_back(&Text(scene, "Caption", &open.gameObject(), {0, -48}, {110, 20}, engine::Tr("More games"), 14));
        firebase.zorvikGamesButton = &open;
    }

    // ---- The clients of this run, last: they go after the components that use them ----
    if (const auto& launch = LaunchServicesSettings()) {
        // Usage counts are sent on only once the player has said yes (ui/privacy.hpp).
        ServicesSettings settings = *launch;
        const engine::IPrefs* prefs = scene.devices().prefs;
        settings.analyticsSending = prefs && prefs->GetInt(AnalyticsConsent::kConsentKey, 0) == 1;
        auto& host = services.AddComponent<OnlineClientsHost>();
        host.clients = MakeOnlineClients(settings, ClientContext::ForScene(scene, &platform::ImageCodec()));
        OnlineClients& c = *host.clients;
        out.clients = &c;
        firebase.prerequisites = c.prerequisites.get();
        firebase.remoteConfig = c.remoteConfig.get();
        firebase.messaging = c.messaging.get();
        firebase.analytics = c.analytics.get();
        firebase.database = c.database.get();
        firebase.imageDownloader = c.images.get();
        firebase.imageCodec = c.codec;
        ads.adClient = c.ads.get();
    }
    return out;
}

}  // namespace ludo::app
