#include "online/clients/online_clients.hpp"

#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "online/clients/forms.hpp"

namespace ludo {

ClientContext ClientContext::ForScene(engine::Scene& scene, const engine::IImageCodec* codec) {
    ClientContext c;
    c.mainThread = scene.devices().mainThread;
    c.scene = &scene;
    c.links = scene.devices().links;
    c.codec = codec;
    return c;
}

std::unique_ptr<IBackendPrerequisites> MakeBackendPrerequisites(const ServicesSettings& settings, const ClientContext& context) {
    return clients::MakePrerequisites(settings, context);
}

std::unique_ptr<IDatabaseClient> MakeDatabaseClient(const ServicesSettings& settings, const ClientContext& context) {
    return clients::MakeLocalDatabase(settings, context);
}

std::unique_ptr<OnlineClients> MakeOnlineClients(const ServicesSettings& settings, const ClientContext& context) {
    auto c = std::make_unique<OnlineClients>();
    c->settings = settings;
    c->codec = context.codec;
    c->prerequisites = MakeBackendPrerequisites(settings, context);
    c->remoteConfig = clients::MakeLocalRemoteConfig(settings, context);
    c->messaging = clients::MakeLocalMessaging(settings, context);
    c->analytics = clients::MakeQueuedAnalytics(settings, context);
    c->database = MakeDatabaseClient(settings, context);
    c->ads = clients::MakeLocalAds(settings, context);
    c->images = clients::MakeLocalImages(settings, context);
    return c;
}

}  // namespace ludo
