/*
 * Runs one chain from start-up to screen: Start checks the backend's dependencies,
 * InitializeFirebase sets the defaults and subscriptions, FetchData fetches the remote settings,
 * and DisplayData turns them into the update prompt, the other-games panel and the ads. The panel
 * is built from a copy of the list on disk. When that copy is missing or older than the server's
 * version, the database is read and the list and its icons are stored, but no panel is built on
 * that path. Backend answers come back through callbacks that look at alive_ first, so they do
 * nothing once the component is gone. The clients and scene objects may be null, and the step that
 * needs one is then skipped.
 */
#include "online/firebase_manager.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/translate.hpp"
#include "engine/devices.hpp"
#include "engine/image_codec.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "engine/version.hpp"
#include "online/ad_manager.hpp"
#include "online/clients/analytics_client.hpp"
#include "online/clients/database_client.hpp"
#include "online/clients/image_downloader.hpp"
#include "online/clients/messaging_client.hpp"
#include "online/generic_button_behaviour.hpp"

namespace ludo {

// Awake sets it, and OnDestroy and the destructor clear it, so it is null before the first Awake
// and again after the current component has gone.
FirebaseManager* FirebaseManager::instance = nullptr;

namespace {

using engine::Log;

// Icon files are stored and looked up under the name this gives, so both sides must use it: "Ludo
// Star" becomes "LudoStar" when the icon is saved and when it is shown. Only the plain space is
// removed, not tabs or other white space.
std::string WithoutSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// The version text as a number: "1.4" gives 1.4. Text that is not a plain decimal number reads as
// far as it is one ("1.4.2" gives 1.4), so that it never asks for an update by itself.
double VersionNumber(const std::string& text) {
    // The parser does not depend on the locale, so the decimal sign is a point on every device.
    // The result is a decimal number and not a list of parts: "1.10" reads as 1.1, which is lower
    // than 1.9.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        Log("The app's version text \"" + engine::Quoted(text, 64) + "\" is not a decimal number; its version reads as 0");
        return 0;
    }
    // Reading stopped before the end of the text. For "1.4.2" it stops at the second point, so the
    // value is 1.4 and ".2" is left over.
    if (p != end)
        Log("The app's version text \"" + engine::Quoted(text, 64) + "\" is not a plain decimal number; only its start is read");
    return value;
}

// A time in the default text form of a time point, in UTC to the second: 2026-12-23 21:15:00.
std::string TimeText(std::chrono::system_clock::time_point t) {
    // gmtime_r fills the local struct instead of a shared static one. The text has 19 characters
    // for a four-digit year, which with its end mark fits the 32 bytes.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Outside text put after `prefix` in `text`, cut to what its rectangle holds.
// `pattern`'s %s is the outside text, shortened so that the whole fits; an empty pattern is the
// outside text alone.
void SetFitted(engine::UIText& text, const std::string& pattern, const std::string& outside) {
    const auto* rect = text.gameObject().GetComponent<engine::UIRect>();
    // The room is counted in characters from the rectangle, the font size and the weight; a text
    // without a rectangle is given 64.
    const std::size_t fit = rect ? engine::CharsThatFit(rect->size, text.fontSize, text.bold) : 64;
    std::size_t own = 0;  // the pattern's own characters, without its %s
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so a translated pattern is
    // counted in characters and not in bytes.
    for (char c : pattern) own += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    own = own >= 2 ? own - 2 : 0;
    // "New version is available with %s" has 32 characters, 30 without the %s. With room for 64
    // the outside text gets 34. With room for 31 or less it gets 1, which also keeps the unsigned
    // subtraction from wrapping below zero.
    const std::string shown = engine::Shortened(outside, fit > own + 1 ? fit - own : 1);
    text.text = pattern.empty() ? shown : engine::Fill(pattern, {shown});
}

// The ranges are plain ASCII, so the answer does not change with the locale, and the bytes of
// accented or non-Latin letters are refused. Path separators are refused too, which keeps a name
// built from these characters inside one folder.
bool SafeNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

// ---- Start-up -----------------------------------------------------------------------------------

void FirebaseManager::Awake() {
    // A later component takes the reference over from an earlier one.
    instance = this;
    if (promoUICanvas) {
        promoUICanvas->worldCamera = engine::MainCamera(scene());
        promoUICanvas->sortingOrder = 2;
    }
    // The panels and the button start hidden, since they are shown only once the remote settings
    // or the stored list call for them.
    if (gamePromoPanel) gamePromoPanel->SetActive(false);
    if (updatePanel) updatePanel->SetActive(false);
    if (zorvikGamesButton) zorvikGamesButton->gameObject().SetActive(false);
    // This must be set before InitializeFirebase, which hands it out as the default version, and
    // before DisplayData, which compares it with the server's.
    APP_VERSION_VALUE = VersionNumber(appVersionText.empty() ? engine::kAppVersion : appVersionText);
}

// The handler holds a bare pointer to this component, so each subscription has to be paired with
// the one OnDisable takes back. A second subscription without that would overwrite the handle of
// the first.
void FirebaseManager::OnEnable() {
    sceneLoadedSubscription_ = scene().SubscribeSceneLoaded(
        [this](engine::Scene& loaded, engine::LoadSceneMode mode) { OnSceneLoaded(loaded, mode); });
}

void FirebaseManager::OnDisable() { scene().UnsubscribeSceneLoaded(sceneLoadedSubscription_); }

void FirebaseManager::Start() { FirebaseDepedencyCheck(); }

void FirebaseManager::OnDestroy() {
    // The message and token handlers do not look at alive_, so unsubscribing is what stops them
    // from calling a component that is gone.
    if (messaging) {
        messaging->UnsubscribeMessageReceived(messageSubscription_);
        messaging->UnsubscribeTokenReceived(tokenSubscription_);
    }
    *alive_ = false;
    // Another component may have become the instance since; its reference must stay.
    if (instance == this) instance = nullptr;
}

// Checks first and repairs only when the check fails. Start-up goes on to InitializeFirebase at
// most once per call, either at once or after the repair.
void FirebaseManager::FirebaseDepedencyCheck() {
    if (!prerequisites) {
        Log(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(dependencyStatus));
        return;
    }
    dependencyStatus = prerequisites->CheckDependencies();
    if (dependencyStatus == DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    // The result of the repair itself is ignored; the second check decides. The weak pointer
    // covers both ways the component can go: freed, when the flag no longer exists, and destroyed
    // but not yet freed, when the flag reads false.
    prerequisites->FixDependenciesAsync([this, alive = std::weak_ptr<bool>(alive_)](TaskResult) {
        if (alive.expired() || !*alive.lock()) return;
        dependencyStatus = prerequisites->CheckDependencies();
        if (dependencyStatus == DependencyStatus::Available) {
            InitializeFirebase();
        } else {
            Log(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(dependencyStatus));
        }
    });
}

void FirebaseManager::InitializeFirebase() {
    Log("Enabling data collection.");
    if (analytics) analytics->SetAnalyticsCollectionEnabled(true);

    // These values keep everything quiet until the server says otherwise. The default version is
    // the app's own, so it is not lower than itself and no update is offered, and a status of 0
    // leaves the ads and the panel off.
    const ConfigDefaults defaults{
        {APP_VERSION_KEY, APP_VERSION_VALUE},
        {APP_VERSION_NOTE_KEY, APP_VERSION_NOTE_VALUE},
        {ADS_STATUS_KEY, ADS_STATUS_VALUE},
        {ZORVIKGAMES_SATUS_KEY, ZORVIKGAMES_SATUS_VALUE},
        {ZORVIKGAMES_VERSION_KEY, ZORVIKGAMES_VERSION_VALUE},
        {FORCE_UPDATE_STATUS_KEY, FORCE_UPDATE_STATUS_VALUE},
        {ADMOB_BANNER_KEY, ADMOB_BANNER_VALUE},
        {ADMOB_INTERSTITIAL_KEY, ADMOB_INTERSTITIAL_VALUE},
        {ADMOB_APP_ID_KEY, ADMOB_APP_ID_VALUE},
    };
    // The defaults go in before the fetch, so that a setting the server does not send still has a
    // value when DisplayData reads it.
    if (remoteConfig) remoteConfig->SetDefaults(defaults);
    Log("RemoteConfig configured and ready!");

    if (messaging) {
        messageSubscription_ =
            messaging->SubscribeMessageReceived([this](const PushMessage& m) { OnMessageReceived(messaging, m); });
        tokenSubscription_ =
            messaging->SubscribeTokenReceived([this](const std::string& token) { OnTokenReceived(messaging, token); });
    }
    FetchData();
}

// ---- Remote settings ------------------------------------------------------------------------------

void FirebaseManager::FetchData() {
    Log("Fetching data...");
    if (!remoteConfig) return;
    remoteConfig->FetchAsync(std::chrono::seconds(0), [this, alive = std::weak_ptr<bool>(alive_)](TaskResult fetch) {
        if (alive.expired() || !*alive.lock()) return;
        FetchComplete(fetch);
    });
}

// Two answers are weighed separately. The client's last fetch status decides whether new values
// are activated, and the task's own result decides whether DisplayData runs. A cancelled or
// faulted task ends here, so neither the stored panel nor the ads are started by it.
void FirebaseManager::FetchComplete(const TaskResult& fetch) {
    const ConfigInfo info = remoteConfig->Info();
    switch (info.lastFetchStatus) {
        // Activation has to come before DisplayData, which reads the settings through the same
        // client.
        case LastFetchStatus::Success: remoteConfig->ActivateFetched(); break;
        case LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case FetchFailureReason::Throttled: Log("Fetch throttled until " + TimeText(info.throttledEndTime)); break;
                case FetchFailureReason::Error: Log("Fetch failed for unknown reason"); break;
                case FetchFailureReason::Invalid: break;
            }
            break;
        case LastFetchStatus::Pending: Log("Latest Fetch call still pending."); break;
    }
    if (fetch.IsCanceled()) {
        Log("Fetch canceled.");
        return;
    }
    if (fetch.IsFaulted()) {
        Log("Fetch encountered an error.");
        return;
    }
    Log("Fetch completed successfully!");
    DisplayData();
}

// Applies the settings in a fixed order: update prompt, other-games panel, ads. The ads come last
// because a status of 0 returns from the method; a step added below them would be skipped whenever
// ads are off.
void FirebaseManager::DisplayData() {
    if (!remoteConfig) return;
    const double remoteVersion = remoteConfig->GetDouble(APP_VERSION_KEY);
    const std::string note = remoteConfig->GetString(APP_VERSION_NOTE_KEY);
    const std::int64_t force = remoteConfig->GetLong(FORCE_UPDATE_STATUS_KEY);

    // An app at 1.4 with 1.5 on the server gets the prompt, and an equal or lower server version
    // does not. A force value of 0 gives a prompt that can be dismissed and 1 gives one that
    // cannot; any other value shows none.
    if (APP_VERSION_VALUE < remoteVersion && (force == 0 || force == 1) && updatePanel) {
        // The parts are found by position: the dialog is child 0 of the panel, its text is child 1
        // and its button row child 2, and the dismiss button is child 1 of that row. Reordering
        // the children in the scene breaks this. A missing part is passed over and the panel still
        // opens.
        engine::SceneObject* dialog = updatePanel->Child(0);
        engine::SceneObject* message = dialog ? dialog->Child(1) : nullptr;
        engine::SceneObject* buttons = dialog ? dialog->Child(2) : nullptr;
        engine::SceneObject* dismiss = buttons ? buttons->Child(1) : nullptr;
        Log(force == 1 ? "Show force update dialog" : "Show normal update dialog");
        if (auto* text = message ? message->GetComponent<engine::UIText>() : nullptr)
            // TRANSLATORS: the update prompt; %s is the new version's note, as the game's server words it.
            SetFitted(*text, engine::Tr("New version is available with %s"), note);
        if (force == 1 && dismiss) dismiss->SetActive(false);
        updatePanel->SetActive(true);
    }

    const std::int64_t adsStatus = remoteConfig->GetLong(ADS_STATUS_KEY);
    const std::int64_t panelStatus = remoteConfig->GetLong(ZORVIKGAMES_SATUS_KEY);
    const std::int64_t panelVersion = remoteConfig->GetLong(ZORVIKGAMES_VERSION_KEY);

    // Any value but 0 counts as on, for the panel here and for the ads below.
    if (panelStatus != 0) {
        Log("Velto status = TRUE");
        InitializeVeltoGames(panelVersion);
    } else {
        Log("Velto status = FALSE");
    }

    if (adsStatus == 0) {
        Log("Ad show status = FALSE");
        return;
    }
    const std::string appId = remoteConfig->GetString(ADMOB_APP_ID_KEY);
    const std::string banner = remoteConfig->GetString(ADMOB_BANNER_KEY);
    const std::string interstitial = remoteConfig->GetString(ADMOB_INTERSTITIAL_KEY);
    Log("Ad show status = TRUEAPP=>" + engine::Quoted(appId) + "BANNER=>" + engine::Quoted(banner) +
        "INTERSTITIAL=>" + engine::Quoted(interstitial));
    if (AdManager::instance) AdManager::instance->InitializeAdMob(appId, banner, interstitial);
}

// ---- Update prompt, analytics, messages ------------------------------------------------------------

void FirebaseManager::CloseUpdatePanel() {
    if (updatePanel) updatePanel->SetActive(false);
    SendCustomAnalyticsEvent("ButtonClick_CancleUpdateGameButton");
}

void FirebaseManager::UpdateApp() {
    SendCustomAnalyticsEvent("ButtonClick_UpdateGameButton");
    if (auto* links = scene().devices().links) links->OpenStorePage(storeUrl);
}

void FirebaseManager::SendCustomAnalyticsEvent(const std::string& eventName) {
    Log("LOG_EVENT = " + engine::Quoted(eventName, 100));
    if (analytics) analytics->LogEvent(eventName);
}

void FirebaseManager::OnMessageReceived(const IMessagingClient*, const PushMessage& message) {
    // The count goes up before the test, so messages 1 to 20 are logged and the 21st is the first
    // to be left out.
    if (++messagesReceived_ > kMessagesLogged) {
        engine::LogOnce("Push messages not logged", "More than " + std::to_string(kMessagesLogged) +
                                                        " push messages came in this run; the rest are counted, not logged");
        return;
    }
    Log("Received a new message");
    if (message.notification) {
        Log("title: " + engine::Quoted(message.notification->title));
        Log("body: " + engine::Quoted(message.notification->body, 500));
    }
    if (!message.from.empty()) Log("from: " + engine::Quoted(message.from));
    if (!message.data.empty()) {
        Log("data:");
        for (const auto& [key, value] : message.data) Log("  " + engine::Quoted(key, 64) + ": " + engine::Quoted(value));
    }
}

void FirebaseManager::OnTokenReceived(const IMessagingClient*, const std::string&) {
    // The token is a credential of this installation: its value is never written anywhere.
    Log("Received a registration token");
}

void FirebaseManager::OnSceneLoaded(engine::Scene& loaded, engine::LoadSceneMode) {
    Log("Scene Changed => " + loaded.Name());
    if (!promoUICanvas) return;
    // The camera set earlier belongs to another scene, so the canvas is pointed at the main camera
    // of the scene just loaded, whatever the load mode.
    promoUICanvas->worldCamera = engine::MainCamera(loaded);
    promoUICanvas->sortingOrder = 20;
}

// ---- Other-games panel ----------------------------------------------------------------------------

void FirebaseManager::InitializeVeltoGames(std::int64_t serverVersion) {
    if (IsLocalFileExist(CROSS_PROMO_DATA_FILE_NAME)) {
        if (auto cached = LoadingJsonFromDisk()) {
            // A stored version 3 against 4 on the server leads to a database read, while 4 or 5
            // uses the stored list. The old list is not shown in the meantime.
            if (cached->adVersion < serverVersion) {
                Log("Load from server, data version mismatch");
                FetchDataFromDatabase();
            } else {
                Log("Load from local");
                PrepareInGamePromoUI(*cached);
            }
            return;
        }
        // An unusable cache (logged by the reader) counts as none.
    }
    Log("Load from server, local data not found");
    FetchDataFromDatabase();
}

// Protected entry to the database read; the answer goes to OnDatabaseRead, which stores the list
// and starts the icon downloads.
void FirebaseManager::FetchDataFromDatabase() {
    if (!database) {
        Log("Error");
        return;
    }
    database->ReadRootOnce([this, alive = std::weak_ptr<bool>(alive_)](TaskResult read, DataSnapshot snapshot) {
        if (alive.expired() || !*alive.lock()) return;
        OnDatabaseRead(read, snapshot);
    });
}

void FirebaseManager::OnDatabaseRead(const TaskResult& read, const DataSnapshot& snapshot) {
    if (read.IsFaulted()) {
        Log("Error");
        return;
    }
    if (read.IsCanceled()) return;  // nothing stored, nothing downloaded
    Log("Success" + engine::Quoted(snapshot.rawJson, 1000));
    std::string why;
    auto record = ParseZorvikGames(snapshot.rawJson, &why);
    if (!record) {
        // Like a missing cache: nothing is kept, and the next start reads the database again.
        Log("The database does not hold a promoted-games list (" + engine::Quoted(why) + "); nothing is cached");
        return;
    }
    // The list is cut before it is stored, so the file, the record in memory and the downloads all
    // cover the same games. KeptGames returns a copy, which makes assigning it back to the record
    // it came from sound.
    record->zorvikgames = KeptGames(*record);
    myGameAdsData = std::move(*record);
    // The list is saved before its icons have arrived. An item can therefore be shown without its
    // icon, and LoadImageFromCache then leaves the template's picture in place.
    SavingJsonToDisk(myGameAdsData);
    for (const auto& game : myGameAdsData.zorvikgames)
        DownloadAndCacheImage(game.game_icon_url, WithoutSpaces(game.game_name));
}

void FirebaseManager::DownloadAndCacheImage(const std::string& iconUrl, const std::string& name) {
    const std::string file = IconFileName(name);
    // The file name alone decides: an icon already stored under this name is kept, even when the
    // link in the list has changed.
    if (IsLocalFileExist(file)) {
        Log("Image already downloaded and cached, skip download");
        return;
    }
    Log("Downloading from the web and cache it");
    // The link is outside text from the database, so anything that is not a web link is turned
    // away before it reaches the downloader.
    if (!engine::ILinkOpener::IsWebLink(iconUrl)) {
        Log("The icon link of " + engine::Quoted(name, 64) + " is not an http or https link; not fetched");
        Log("Null callback");
        return;
    }
    if (!imageDownloader) {
        Log("Null callback");
        return;
    }
    // Decoded, scaled to the icon's size and made a PNG file on the downloader's worker thread:
    // the main thread only writes the small file.
    auto done = [this, file, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> png) {
        if (alive.expired() || !*alive.lock()) return;
        if (!png) {
            Log("Null callback");
            return;
        }
        // Storage is looked up when the icon arrives, not when the download was asked for.
        auto* storage = scene().devices().storage;
        if (!storage) return;
        // With the default limits, the icons of one full list take at most 20 times 65536 bytes,
        // which is 1310720.
        if (png->size() > MOST_ICON_BYTES) {
            Log("The icon " + file + " is " + std::to_string(png->size()) + " bytes as a PNG file, more than " +
                std::to_string(MOST_ICON_BYTES) + "; not cached");
            return;
        }
        if (!storage->Write(file, *png)) Log("The icon " + file + " could not be written");
    };
    imageDownloader->DownloadIcon(iconUrl, ICON_WIDTH, ICON_HEIGHT, std::move(done));
}

// Of 25 games the first 20 stay, in their order, and 5 are dropped. The result is a copy in either
// case, and the record passed in is not changed.
std::vector<ZorvikGame> FirebaseManager::KeptGames(const ZorvikGames& record) const {
    if (record.zorvikgames.size() <= MOST_PROMOTED_GAMES) return record.zorvikgames;
    Log("The promoted-games list has " + std::to_string(record.zorvikgames.size()) + " games; the panel keeps the first " +
        std::to_string(MOST_PROMOTED_GAMES));
    return {record.zorvikgames.begin(), record.zorvikgames.begin() + static_cast<std::ptrdiff_t>(MOST_PROMOTED_GAMES)};
}

// Adds items without removing earlier ones, so calling it twice for the same list shows each game
// twice. The limit is applied again here because the record may come from a file and not from
// OnDatabaseRead.
void FirebaseManager::PrepareInGamePromoUI(const ZorvikGames& record) {
    for (const auto& game : KeptGames(record))
        AddNewItemToList(game.game_name, game.game_icon_url, game.game_playstore_url);
    isGamePromoReady = true;
    // In a scene with another name the button stays hidden, and only isGamePromoReady tells that
    // the list is there.
    if (scene().Name() == "Game") {
        Log("Main scene loaded");
        if (zorvikGamesButton) zorvikGamesButton->gameObject().SetActive(true);
    }
}

// The icon link is not used: the picture comes only from the stored file, so building the list
// needs no network. Without a template nothing is added.
void FirebaseManager::AddNewItemToList(const std::string& gameName, const std::string&, const std::string& playUrl) {
    if (!genericGameItem) return;
    engine::SceneObject& item = scene().Instantiate(genericGameItem, gameContentParent);
    item.SetActive(true);
    // The name must be reduced exactly as it was for the download, or the file would not be found.
    LoadImageFromCache(WithoutSpaces(gameName), item);
    if (engine::SceneObject* store = item.Child(2))
        if (auto* button = store->GetComponent<GenericButtonBehaviour>()) button->SetThisButtonsUrl(playUrl, gameName);
    if (engine::SceneObject* title = item.Child(1))
        if (auto* text = title->GetComponent<engine::UIText>()) SetFitted(*text, "", gameName);
}

void FirebaseManager::LoadImageFromCache(const std::string& name, engine::SceneObject& item) {
    const std::string file = IconFileName(name);
    if (!IsLocalFileExist(file)) return;  // the template's picture stays
    Log("Loading from the device");
    // Storage cannot be null here, because IsLocalFileExist answers true only when there is one.
    const auto bytes = scene().devices().storage->Read(file);
    engine::SceneObject* iconObject = item.Child(0);
    auto* icon = iconObject ? iconObject->GetComponent<engine::UIImage>() : nullptr;
    if (!bytes || !imageCodec || !icon) return;
    // A texture of the icon's size with its alpha, so that a round icon stays round on the card;
    // the decoded picture sets its final size.
    auto texture = std::make_shared<engine::Image>();
    texture->width = ICON_WIDTH;
    texture->height = ICON_HEIGHT;
    std::string why;
    // A damaged or unreadable file leaves the item with the template's picture; the icon is
    // replaced only after decoding has succeeded.
    auto decoded = imageCodec->Decode(*bytes, engine::ImageLimits{}, &why);
    if (!decoded) {
        Log("The icon " + file + " cannot be read (" + engine::Quoted(why) + "); the item keeps its picture");
        return;
    }
    *texture = std::move(*decoded);
    icon->texture = std::move(texture);
}

// Without storage every file counts as missing, which sends InitializeVeltoGames to the database.
bool FirebaseManager::IsLocalFileExist(const std::string& fileName) const {
    const auto* storage = scene().devices().storage;
    return storage && storage->Exists(fileName);
}

void FirebaseManager::SavingJsonToDisk(const ZorvikGames& record) {
    Log("======SAVING JSON FILE WITH JSON STRING====");
    WriteDataToFile(ToJsonText(record), CROSS_PROMO_DATA_FILE_NAME);
}

std::optional<ZorvikGames> FirebaseManager::LoadingJsonFromDisk() {
    Log("======CONVERTING JSON STRING INTO OBJECT====");
    const auto text = ReadDataFromFile(CROSS_PROMO_DATA_FILE_NAME);
    // This reason stands when there is no text to parse; otherwise the parser is given the chance
    // to put its own in its place.
    std::string why = "it cannot be read";
    std::optional<ZorvikGames> record = text ? ParseZorvikGames(*text, &why) : std::nullopt;
    if (!record)
        Log("The promoted-games cache " + CROSS_PROMO_DATA_FILE_NAME + " is not usable (" + engine::Quoted(why) + "); it counts as missing");
    return record;
}

bool FirebaseManager::WriteDataToFile(const std::string& text, const std::string& fileName) {
    Log("AssetPath:" + PathOf(fileName));
    auto* storage = scene().devices().storage;
    return storage && storage->Write(fileName, text);
}

std::optional<std::string> FirebaseManager::ReadDataFromFile(const std::string& fileName) {
    Log("AssetPath:" + PathOf(fileName));
    const auto* storage = scene().devices().storage;
    return storage ? storage->Read(fileName) : std::nullopt;
}

// Builds the panel from the stored list whatever its version, with no look at the server's number.
// An unusable file adds nothing.
void FirebaseManager::LoadDataFromLocalVersion() {
    if (auto record = LoadingJsonFromDisk()) PrepareInGamePromoUI(*record);
}

void FirebaseManager::ShowVeltoGames() {
    if (gamePromoPanel) gamePromoPanel->SetActive(true);
}

void FirebaseManager::CloseVeltoGames() {
    if (gamePromoPanel) gamePromoPanel->SetActive(false);
}

// Used for log lines only; reading and writing pass the bare file name to storage.
std::string FirebaseManager::PathOf(const std::string& fileName) const {
    const auto* storage = scene().devices().storage;
    return storage ? (storage->Folder() / fileName).string() : fileName;
}

// The result depends only on the name, so the download and the later lookup reach the same file.
// "..Ludo/2" loses the slash and then the leading dots and gives "Ludo2.png". Names that differ
// only in dropped characters share one file.
std::string FirebaseManager::IconFileName(const std::string& nameWithoutSpaces) const {
    constexpr size_t kLongest = 128;  // well inside every file system's limit, with the extension
    std::string name;
    for (char c : nameWithoutSpaces)
        if (SafeNameChar(c)) name += c;
    const size_t firstNonDot = name.find_first_not_of('.');
    // A name with nothing but dots, or with nothing left at all, is emptied here and gets the
    // hashed name below.
    name.erase(0, firstNonDot == std::string::npos ? name.size() : firstNonDot);
    if (name.size() > kLongest) name.resize(kLongest);
    if (name.empty()) {
        // Nothing usable left: a name from the original's hash, so that two such games keep apart.
        std::uint32_t h = 2166136261u;
        // This is the 32-bit FNV-1a hash, taken over the bytes of the name before reduction. The
        // unsigned type makes the product wrap as the hash expects, and reading the bytes as
        // unsigned gives the same file name whether or not plain char is signed.
        for (unsigned char c : nameWithoutSpaces) h = (h ^ c) * 16777619u;
        char hex[16];
        // "game-" and eight hex digits make 13 characters, which fit the 16 bytes with the end
        // mark.
        std::snprintf(hex, sizeof hex, "game-%08x", h);
        name = hex;
    }
    return name + ICON_IMAGE_FILE_EXTENSION;
}

}  // namespace ludo
