/*
 * Gives callers plain functions for requesting full-screen adverts, with no need to handle
 * managers or services.
 */
#include "game/ads/AdRequests.h"

#include "engine/core/World.h"
#include "game/ads/AdManager1.h"
#include "platform/ads/AdvertSdk.h"

namespace game {

// The world goes unused: the manager is found through its static instance.
void requestInterstitial(engine::World&) {
    if (AdManager1* manager = AdManager1::instance.get()) manager->showInterstitial();
}

void requestNetworkFullscreenAd(engine::World& world) {
    if (auto* network = world.service<platform::FullscreenAdNetwork>()) network->showFullscreenAd();
}

} // namespace game
