/*
 * Declares the functions that make the concrete clients, each returning the interface type with
 * sole ownership passed to the caller. They share one signature, so choosing between a local and
 * an http form is only a matter of which function is called.
 */
#pragma once
// The concrete forms of the clients, for the factory and the tests.
#include <memory>

#include "online/clients/online_clients.hpp"

namespace ludo::clients {

// No local and http pair here: the interface checks whichever form the settings choose.
std::unique_ptr<IBackendPrerequisites> MakePrerequisites(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IRemoteConfigClient> MakeLocalRemoteConfig(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IRemoteConfigClient> MakeHttpRemoteConfig(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IDatabaseClient> MakeLocalDatabase(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IDatabaseClient> MakeHttpDatabase(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IMessagingClient> MakeLocalMessaging(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IMessagingClient> MakeHttpMessaging(const ServicesSettings& s, const ClientContext& c);
// Also without a pair. RecordingAnalytics needs no maker, being defined whole in its own header.
std::unique_ptr<IAnalyticsClient> MakeQueuedAnalytics(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IAdNetworkClient> MakeLocalAds(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IAdNetworkClient> MakeHttpAds(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IImageDownloader> MakeLocalImages(const ServicesSettings& s, const ClientContext& c);
std::unique_ptr<IImageDownloader> MakeHttpImages(const ServicesSettings& s, const ClientContext& c);

}  // namespace ludo::clients
