/*
 * Builds two overlays that start hidden, a panel telling what is stored and which hosts are
 * contacted, and a yes/no question, and ties both to one AnalyticsConsent component on the
 * GameUI's object. The panel's text is composed once, from the launch settings, and does not
 * follow later changes to them. Nothing here shows either overlay: that is left to whoever holds
 * the pointers put in the returned struct, the GameUI and the consent. The button callbacks keep
 * references to the consent and the panel, so both must live as long as the buttons.
 */
#include "app/privacy_scene.hpp"

#include <string>

#include "app/canvas_parts.hpp"
#include "app/game_scene.hpp"
#include "engine/log.hpp"
#include "engine/translate.hpp"
#include "online/clients/online_clients.hpp"
#include "online/firebase_manager.hpp"
#include "online/clients/services_settings.hpp"
#include "online/clients/url.hpp"
#include "ui/audio_fx.hpp"
#include "ui/game_ui.hpp"
#include "ui/privacy.hpp"

namespace ludo::app {

using namespace canvas;

namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::SceneObject;
using engine::Tr;

const Color kShade{0, 0, 0, 0.55f};
constexpr size_t kHostChars = 48;  // a longer host name is cut where it is shown

// The host of a configured URL, safe to show and of bounded length; empty for no URL.
std::string Host(const std::string& url) {
    if (url.empty()) return "";
    // Text that does not parse as a URL is shown as it was written, so a mistyped setting is still
    // listed.
    const auto u = clients::Url::Parse(url, nullptr);
    std::string host = engine::Printable(u ? u->host : url);
    // A host of 60 bytes becomes its first 48 and three dots, 51 in all; one of exactly 48 stays
    // whole.
    if (host.size() > kHostChars) host = host.substr(0, kHostChars) + "...";
    return host;
}

// What the panel says: what stays here, what is sent where, how to send nothing.
std::string PrivacyText(const std::optional<ServicesSettings>& s) {
    std::string text = Tr(
        "Kept on this computer: your choices and settings (prefs.json in ~/.config/ludo/), the saved game, "
        "the dice record, the queue of usage counts and a cache of pictures and promoted games "
        "(in ~/.local/share/ludo/). None of it is sent anywhere by itself.\n\n");
    std::string sent;
    // Skips a server whose URL is empty, so `sent` stays empty when none is set; the choice of
    // wording below rests on that.
    auto line = [&sent](const std::string& what, const std::string& url) {
        if (!url.empty()) sent += engine::Fill(what, {Host(url)}) + "\n";
    };
    if (s) {
        // TRANSLATORS: the lines of the privacy panel's list of servers; %s is a server's host name.
        line(Tr("- settings from %s"), s->remoteConfigUrl);
        line(Tr("- promoted games from %s"), s->databaseUrl);
        line(Tr("- usage counts to %s"), s->analyticsUrl);
        line(Tr("- messages from %s"), s->messagesUrl);
        line(Tr("- advertisements from %s"), s->adsUrl);
    }
    if (sent.empty()) {
        text += Tr("Sent: nothing. No server is set for this game.") + "\n\n";
    } else {
        text += Tr("Sent, to the servers set for this game (usage counts only if you say yes):") + "\n" + sent + "\n";
    }
    text += Tr("To send nothing: switch usage counts off below, and take the server addresses out of "
               "services.json in ~/.config/ludo/.");
    return text;
}

}  // namespace

// Services must be built first: the analytics pointer is read from them once, here, and stays null
// if there is no Firebase manager then.
PrivacyObjects BuildPrivacy(Scene& scene, GameUI& ui, SceneLook& look, AudioFX* audio, const ServicesObjects& services) {
    PrivacyObjects out;
    const std::optional<ServicesSettings>& settings = LaunchServicesSettings();
    // The new canvases hang two levels above the selection screen, so hiding that screen does not
    // hide them. Its parent is followed unchecked and must exist; with no selection screen the
    // parent passed on is null.
    SceneObject* canvasParent = ui.mainSelectionScreenPanel ? ui.mainSelectionScreenPanel->Parent()->Parent() : nullptr;
    AnalyticsConsent& consent = ui.gameObject().AddComponent<AnalyticsConsent>();
    out.consent = &consent;
    consent.analytics = services.firebase ? services.firebase->analytics : nullptr;
    consent.host = settings ? Host(settings->analyticsUrl) : "";

    // ---- The privacy panel, over the selection screen and the dice record ----
    SceneObject& panelCanvas = scene.CreateObject("PrivacyCanvas", canvasParent);
    panelCanvas.AddComponent<engine::Canvas>().sortingOrder = 12;
    SceneObject& panel = Flat(scene, "PrivacyPanel", &panelCanvas, {0, 0}, {480, 854}, kShade, true).gameObject();
    out.panel = &panel;
    ui.privacyPanel = &panel;
    engine::UIImage& dialog = Image(scene, "PrivacyDialog", &panel, {0, 0}, {440, 720}, "panel.svg", true);
    look.panelPlates.push_back(&dialog);
    look.texts.push_back(&Text(scene, "PrivacyTitle", &panel, {0, 282}, {360, 40}, Tr("PRIVACY"), 28, true));
    look.texts.push_back(&Text(scene, "PrivacyText", &panel, {0, 86}, {384, 330}, PrivacyText(settings), 16, false,
                               engine::UIText::Align::Left));
    SceneObject& row = scene.CreateObject("UsageCountsRow", &panel);
    row.localPosition = {0, -226, 0};
    engine::UIButton& flip = WordButton(scene, "UsageCountsButton", &row, {0, 0}, {360, 50}, "", Hex(0x5C6BC0), audio);
    flip.onClick.push_back([&consent] { consent.Flip(); });
    // Relies on the word button's first child carrying the text. The result is used unchecked on
    // the next line, so a new child order in WordButton would break this.
    consent.stateText = flip.gameObject().Child(0)->GetComponent<engine::UIText>();
    consent.stateText->fontSize = 18;
    consent.switchRow = &row;
    engine::UIButton& close = Button(scene, "PrivacyCloseButton", &panel, {0, -306}, 64, "close_button.svg", audio);
    close.onClick.push_back([&panel] { panel.SetActive(false); });
    panel.SetActive(false);

    // ---- "Send anonymous usage counts to HOST?", once, over everything but the focus ring ----
    SceneObject& questionCanvas = scene.CreateObject("ConsentCanvas", canvasParent);
    // Must stay above the privacy panel's 12, so that the question covers that panel too.
    questionCanvas.AddComponent<engine::Canvas>().sortingOrder = 25;
    SceneObject& question = Flat(scene, "ConsentQuestion", &questionCanvas, {0, 0}, {480, 854}, kShade, true).gameObject();
    out.question = &question;
    consent.question = &question;
    engine::UIImage& ask = Image(scene, "ConsentDialog", &question, {0, 0}, {420, 290}, "panel.svg", true);
    look.panelPlates.push_back(&ask);
    // Starts empty: the consent receives this text and, in `host`, the name to ask about.
    consent.questionText = &Text(scene, "ConsentText", &question, {0, 56}, {360, 110}, "", 24, true);
    look.texts.push_back(consent.questionText);
    look.texts.push_back(&Text(scene, "ConsentNote", &question, {0, -10}, {360, 24},
                               Tr("You can change this under Privacy."), 15));
    engine::UIButton& yes = WordButton(scene, "ConsentYesButton", &question, {-86, -80}, {150, 54}, Tr("Yes"), Hex(0x43A047), audio);
    // Neither answer hides the question here, unlike the close button above; the consent holds the
    // pointer to it.
    yes.onClick.push_back([&consent] { consent.Answer(true); });
    engine::UIButton& no = WordButton(scene, "ConsentNoButton", &question, {86, -80}, {150, 54}, Tr("No"), Hex(0x90A4AE), audio);
    no.onClick.push_back([&consent] { consent.Answer(false); });
    question.SetActive(false);
    return out;
}

}  // namespace ludo::app
