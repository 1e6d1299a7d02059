#include "game/ads/AdRequests.h"

#include "engine/core/World.h"

namespace game {

// Looked up in the scene at every request rather than kept in a static: the manager is an object
// that survives scene loads, and a lookup sees it only while it is alive and active.
void requestInterstitial(engine::World& world) {
    if (auto* adverts = world.findObjectOfType<InterstitialService>()) adverts->showInterstitial();
}

void requestNetworkFullscreenAd(engine::World& world) {
    if (auto* network = world.findObjectOfType<FullscreenAdNetwork>()) network->showFullscreenAd();
}

} // namespace game
