#include "online/ad_manager.hpp"

#include "online/clients/ad_client.hpp"

namespace ludo {

AdManager* AdManager::instance = nullptr;

void AdManager::Awake() { instance = this; }

void AdManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AdManager::ShowInterstitial() {
    if (client) client->ShowInterstitial();
}

}  // namespace ludo
