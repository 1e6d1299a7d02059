/*
 * Registers the platform components and fills the world with its browser, advert and game
 * services. The choices come from the world's options and from the Deployment service, so a
 * Deployment has to be provided before installPlatform runs for its values to count. Without one,
 * the defaults of the setup structures stand.
 */
#include "platform/PlatformSetup.h"

#include "engine/core/World.h"
#include "platform/ads/HouseAdvertSdk.h"
#include "platform/browser/SystemBrowser.h"
#include "platform/car/CarController.h"
#include "platform/car/ChaseCamera.h"
#include "platform/car/SteeringWheel.h"
#include "platform/services/Deployment.h"
#include "platform/services/LocalGameServices.h"

#include <cstdlib>

namespace platform {

namespace {

LocalGameServices::Setup gameServicesSetup(engine::World& world) {
    LocalGameServices::Setup setup;
    setup.leaderboardFile = LocalGameServices::leaderboardFileFor(world.options().prefsPath);
    // An unset or empty USER keeps the default player name.
    if (const char* user = std::getenv("USER"); user && user[0]) setup.player = user;
    if (!world.services().has<Deployment>()) return setup;
    const Deployment& deployment = *world.service<Deployment>();
    setup.leaderboardId = deployment.leaderboardId;
    setup.achievementIds = deployment.achievementIds;
    setup.signInFails = deployment.signInFails;
    return setup;
}

AdvertBehaviour advertBehaviour(engine::World& world) {
    AdvertBehaviour behaviour;
    if (!world.services().has<Deployment>()) return behaviour;
    const Deployment& deployment = *world.service<Deployment>();
    behaviour.failLoads = deployment.advertsFail;
    // An unset load time keeps the default of 1 second. The close delay and video length are not
    // taken from the deployment.
    behaviour.loadSeconds = deployment.advertLoadSeconds.value_or(behaviour.loadSeconds);
    return behaviour;
}

} // namespace

void registerPlatformComponents(engine::Registry& registry) {
    CarController::registerClass(registry);
    ChaseCamera::registerClass(registry);
    SteeringWheel::registerClass(registry);
}

void installPlatform(engine::World& world) {
    engine::Services& services = world.services();
    if (world.options().headless)
        services.provide<Browser>(std::make_shared<HeadlessBrowser>());
    else
        services.provide<Browser>(std::make_shared<SystemBrowser>());

    // Each network gets a copy of this behaviour and builds its own AdvertStage from it, so the
    // advert rotation and the record of reported identifiers are separate for each.
    const AdvertBehaviour behaviour = advertBehaviour(world);
    // The SDK must be owned by a shared_ptr, since it hands weak_from_this() to the adverts it
    // creates.
    services.provide<AdvertSdk>(std::make_shared<HouseAdvertSdk>(world, behaviour));
    services.provide<VideoAdNetwork>(std::make_shared<HouseVideoNetwork>(world, behaviour));
    services.provide<FullscreenAdNetwork>(std::make_shared<HouseFullscreenNetwork>(world, behaviour));
    services.provide<GameServices>(std::make_shared<LocalGameServices>(world, gameServicesSetup(world)));
}

} // namespace platform
