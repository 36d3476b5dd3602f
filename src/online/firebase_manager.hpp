#pragma once
// The services component: remote settings and the update prompt, analytics events, push messages
// (logged), and the other-games panel built from its cache of the promoted-games list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "online/clients/backend_prerequisites.hpp"
#include "online/clients/remote_config_client.hpp"
#include "online/zorvik_games.hpp"

namespace engine {
class Canvas;
class IImageCodec;
class UIButton;
}  // namespace engine

namespace ludo {

class IAnalyticsClient;
class IDatabaseClient;
class IImageDownloader;
class IMessagingClient;
struct PushMessage;
struct DataSnapshot;

class FirebaseManager : public engine::Component {
public:
    // The single instance: the last component created wins.
    static FirebaseManager* instance;

    engine::Canvas* promoUICanvas = nullptr;         // holds the update panel and the other-games panel
    engine::SceneObject* updatePanel = nullptr;      // the update prompt, its parts found by child position
    engine::UIButton* zorvikGamesButton = nullptr;   // opens the other-games panel
    bool isGamePromoReady = false;                   // the other-games list has been built
    double APP_VERSION_VALUE = 0;                    // the app's own version, from its version text
    std::string APP_VERSION_NOTE_VALUE = "Updated version with bug fix";

private:
    // Defaults only: never assigned.
    std::int64_t ADS_STATUS_VALUE = 0;
    std::int64_t ZORVIKGAMES_SATUS_VALUE = 0;
    std::int64_t ZORVIKGAMES_VERSION_VALUE = 0;

public:
    std::string APP_VERSION_KEY = "android_version";
    std::string APP_VERSION_NOTE_KEY = "android_note";
    std::string ADS_STATUS_KEY = "ads_status";
    std::string ZORVIKGAMES_SATUS_KEY = "zorvikgames_status";
    std::string ZORVIKGAMES_VERSION_KEY = "zorvikgames_version";
    std::string ADMOB_BANNER_KEY = "android_admob_banner";
    std::string ADMOB_BANNER_VALUE = "ca-app-pub-3940256099942544/2934735716";
    std::string ADMOB_INTERSTITIAL_KEY = "android_admob_interstitial";
    std::string ADMOB_INTERSTITIAL_VALUE = "ca-app-pub-3940256099942544/4411468910";
    std::string ADMOB_APP_ID_KEY = "android_admob_app";
    std::string ADMOB_APP_ID_VALUE = LUDO_AD_APP_ID;
    std::string FORCE_UPDATE_STATUS_KEY = "force_update_status";

private:
    std::int64_t FORCE_UPDATE_STATUS_VALUE = 0;

public:
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    std::string CROSS_PROMO_DATA_FILE_NAME = "zorvikgames.json";
    std::string ICON_IMAGE_FILE_EXTENSION = ".png";
    int ICON_WIDTH = 96;   // pixels
    int ICON_HEIGHT = 96;  // pixels
    // The panel lists at most this many games (the first ones); an icon file is at most this many
    // bytes, so the icons on disk never take more than the two multiplied.
    std::size_t MOST_PROMOTED_GAMES = 20;
    std::size_t MOST_ICON_BYTES = 64 * 1024;
    engine::SceneObject* gamePromoPanel = nullptr;     // the other-games panel
    engine::SceneObject* gameContentParent = nullptr;  // parent of the list items
    // One list item: child 0 the icon (image), child 1 the name (text), child 2 the store button
    // (a button with a GenericButtonBehaviour).
    engine::ObjectTemplate genericGameItem;
    ZorvikGames myGameAdsData;  // the promoted-games record last read from the database

    // The backend clients, filled by the scene builder; a missing one leaves its service off.
    IBackendPrerequisites* prerequisites = nullptr;
    IRemoteConfigClient* remoteConfig = nullptr;
    IMessagingClient* messaging = nullptr;
    IAnalyticsClient* analytics = nullptr;
    IDatabaseClient* database = nullptr;
    IImageDownloader* imageDownloader = nullptr;
    const engine::IImageCodec* imageCodec = nullptr;  // PNG for the cached icons
    std::string storeUrl = LUDO_RATE_URL;             // the game's page in the software centre, where updates come from
    std::string appVersionText;                       // empty: the program's own version

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    // A scene freed whole runs no OnDestroy hook, so the class-wide reference is cleared here too.
    ~FirebaseManager() override { if (instance == this) instance = nullptr; }

    void SendCustomAnalyticsEvent(const std::string& eventName);
    void FetchData();
    void DisplayData();
    void CloseUpdatePanel();
    void UpdateApp();
    void OnMessageReceived(const IMessagingClient* sender, const PushMessage& message);
    void OnTokenReceived(const IMessagingClient* sender, const std::string& token);

    // The other-games panel.
    void InitializeVeltoGames(std::int64_t serverVersion);
    void PrepareInGamePromoUI(const ZorvikGames& record);
    void AddNewItemToList(const std::string& gameName, const std::string& iconUrl, const std::string& playUrl);
    bool IsLocalFileExist(const std::string& fileName) const;
    void SavingJsonToDisk(const ZorvikGames& record);
    void LoadDataFromLocalVersion();
    void ShowVeltoGames();
    void CloseVeltoGames();

    // The icon file of a promoted game: the name (already without spaces) and ".png", the name
    // reduced to letters, digits, '.', '_' and '-' (no leading dot, never empty) so that it always
    // names a file directly in the storage folder.
    std::string IconFileName(const std::string& nameWithoutSpaces) const;

protected:
    void FetchDataFromDatabase();

private:
    void FirebaseDepedencyCheck();
    void InitializeFirebase();
    void FetchComplete(const TaskResult& fetch);
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void OnDatabaseRead(const TaskResult& read, const DataSnapshot& snapshot);
    void LoadImageFromCache(const std::string& name, engine::SceneObject& item);
    void DownloadAndCacheImage(const std::string& iconUrl, const std::string& name);
    // The games of `record` the panel keeps; the rest are left out with one log line.
    std::vector<ZorvikGame> KeptGames(const ZorvikGames& record) const;
    std::optional<ZorvikGames> LoadingJsonFromDisk();
    bool WriteDataToFile(const std::string& text, const std::string& fileName);
    std::optional<std::string> ReadDataFromFile(const std::string& fileName);
    std::string PathOf(const std::string& fileName) const;

    // The push messages whose lines the log shows, in a run; the rest are counted.
    static constexpr int kMessagesLogged = 20;
    int messagesReceived_ = 0;
    int sceneLoadedSubscription_ = 0;
    int messageSubscription_ = 0;
    int tokenSubscription_ = 0;
    // Completions that arrive after this component is gone find the flag cleared and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo
