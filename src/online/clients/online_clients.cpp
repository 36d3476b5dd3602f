/*
 * Chooses the form of each client from the settings and builds them all with one shared context.
 * Each choice rests on whether a URL is empty, not on whether it is valid; checking URLs is left
 * to the prerequisites client. The context's pointers are borrowed, so what they point to must
 * outlive the clients that use them.
 */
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

// MakeOnlineClients builds its database here too, so a tool with the same settings reaches the
// same database as the game.
std::unique_ptr<IDatabaseClient> MakeDatabaseClient(const ServicesSettings& settings, const ClientContext& context) {
    return settings.databaseUrl.empty() ? clients::MakeLocalDatabase(settings, context)
                                        : clients::MakeHttpDatabase(settings, context);
}

std::unique_ptr<OnlineClients> MakeOnlineClients(const ServicesSettings& settings, const ClientContext& context) {
    auto c = std::make_unique<OnlineClients>();
    // The bundle keeps its own copy, so the caller's settings may change or go afterwards.
    c->settings = settings;
    c->codec = context.codec;
    c->prerequisites = MakeBackendPrerequisites(settings, context);
    const auto& s = settings;
    c->remoteConfig = s.remoteConfigUrl.empty() ? clients::MakeLocalRemoteConfig(s, context)
                                                : clients::MakeHttpRemoteConfig(s, context);
    c->messaging = s.messagesUrl.empty() ? clients::MakeLocalMessaging(s, context) : clients::MakeHttpMessaging(s, context);
    c->analytics = clients::MakeQueuedAnalytics(s, context);  // sends when the analytics URL is set
    c->database = MakeDatabaseClient(s, context);
    c->ads = s.adsUrl.empty() ? clients::MakeLocalAds(s, context) : clients::MakeHttpAds(s, context);
    // Pictures come from the links in the database: from the web when it is on the web.
    c->images = s.databaseUrl.empty() ? clients::MakeLocalImages(s, context) : clients::MakeHttpImages(s, context);
    return c;
}

}  // namespace ludo
