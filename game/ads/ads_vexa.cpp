/*
 * Connects the video advert network service to a component and registers the advert components as
 * a group. awake completes the settings from the deployment, start initializes the network with
 * them, and DisplayInterstitial later shows an advert by placement.
 */
#include "game/ads/ads_vexa.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/ads/AdManager1.h"
#include "platform/ads/AdvertSdk.h"
#include "platform/services/Deployment.h"

namespace game {

void ads_vexa::awake() {
    if (!world().services().has<platform::Deployment>()) return;
    const platform::Deployment& deployment = *world().service<platform::Deployment>();
    platform::fillIfEmpty(idgame, deployment.videoNetworkGameId);
    platform::fillIfEmpty(PlacementId, deployment.videoNetworkPlacementId);
    // A deployment value replaces the scene's flag; without one the scene's stays.
    testMode = deployment.videoNetworkTestMode.value_or(testMode);
}

void ads_vexa::start() {
    // Relies on awake having filled in idgame and testMode.
    if (auto* network = world().service<platform::VideoAdNetwork>()) network->initialize(idgame, testMode);
}

void ads_vexa::DisplayInterstitial() {
    auto* network = world().service<platform::VideoAdNetwork>();
    // A missing network and an unready placement end alike, in a log line; nothing is queued or
    // retried.
    if (network && network->isReady(PlacementId))
        network->show(PlacementId);
    else
        engine::Log::info("Interstitial ad not ready at the moment! Please try again later!");
}

void ads_vexa::registerClass(engine::Registry& registry) {
    registry.add<ads_vexa>("ads_vexa")
        .field("idgame", &ads_vexa::idgame)
        .field("PlacementId", &ads_vexa::PlacementId)
        .field("testMode", &ads_vexa::testMode)
        .op("DisplayInterstitial", &ads_vexa::DisplayInterstitial);
}

void registerAdvertComponents(engine::Registry& registry) {
    AdManager1::registerClass(registry);
    ads_vexa::registerClass(registry);
    // These four are registered by name alone, with no fields or ops.
    registry.add<MENULOADADS>("MENULOADADS");
    registry.add<mainmenuads>("mainmenuads");
    registry.add<playareaads>("playareaads");
    registry.add<Panelads>("Panelads");
}

} // namespace game
