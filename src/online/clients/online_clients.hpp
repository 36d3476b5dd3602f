#pragma once
// Every backend, ad and download client of one run, built in the form its settings choose. The
// game scene makes them once, from the settings the play command read, and keeps them on an object:
//
//   const auto& launch = ludo::LaunchServicesSettings();
//   auto settings = launch ? *launch : ludo::ServicesSettings::Defaults(scene.devices().storage->Folder());
//   auto& host = servicesObject.AddComponent<ludo::OnlineClientsHost>();
//   host.clients = ludo::MakeOnlineClients(settings, ludo::ClientContext::ForScene(scene, &platform::ImageCodec()));
//
// Each client's form: the http one when its URL is set, else the local one; analytics always
// queue, and send when the analytics URL is set; pictures come from the web when the database is
// on the web, else from the backend folder.
#include <memory>

#include "engine/scene.hpp"
#include "online/clients/ad_client.hpp"
#include "online/clients/analytics_client.hpp"
#include "online/clients/backend_prerequisites.hpp"
#include "online/clients/database_client.hpp"
#include "online/clients/image_downloader.hpp"
#include "online/clients/messaging_client.hpp"
#include "online/clients/remote_config_client.hpp"
#include "online/clients/services_settings.hpp"

namespace engine {
class ILinkOpener;
class MainThreadQueue;
}  // namespace engine

namespace ludo {

struct ClientContext {
    engine::MainThreadQueue* mainThread = nullptr;  // where completions are posted (needed)
    engine::Scene* scene = nullptr;                 // where the local ad client draws; none: ads never load
    engine::ILinkOpener* links = nullptr;           // opens an advertisement's link
    const engine::IImageCodec* codec = nullptr;     // decodes downloaded pictures; none: downloads give nothing

    // The main-thread queue and link opener of `scene`'s devices, the scene itself and `codec`.
    static ClientContext ForScene(engine::Scene& scene, const engine::IImageCodec* codec);
};

struct OnlineClients {
    ServicesSettings settings;
    std::unique_ptr<IBackendPrerequisites> prerequisites;
    std::unique_ptr<IRemoteConfigClient> remoteConfig;
    std::unique_ptr<IMessagingClient> messaging;
    std::unique_ptr<IAnalyticsClient> analytics;
    std::unique_ptr<IDatabaseClient> database;
    std::unique_ptr<IAdNetworkClient> ads;
    std::unique_ptr<IImageDownloader> images;
    const engine::IImageCodec* codec = nullptr;  // for PNG encoding and decoding of cached icons
};

// Builds every client. Nothing starts (no thread, no file opened) until a client is first used.
// Destroying a client stops its workers promptly: requests in flight are cut short and their
// callbacks never run.
std::unique_ptr<OnlineClients> MakeOnlineClients(const ServicesSettings& settings, const ClientContext& context);

// One kind alone, for tools (the promoted-games uploader).
std::unique_ptr<IBackendPrerequisites> MakeBackendPrerequisites(const ServicesSettings& settings, const ClientContext& context);
std::unique_ptr<IDatabaseClient> MakeDatabaseClient(const ServicesSettings& settings, const ClientContext& context);

// Keeps a run's clients as long as the scene object it sits on: they go with the object's memory,
// after every OnDestroy hook of the frame that destroyed it has run.
class OnlineClientsHost : public engine::Component {
public:
    std::unique_ptr<OnlineClients> clients;
};

}  // namespace ludo
