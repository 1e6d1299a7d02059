#include "platform/PlatformSetup.h"

#include "engine/core/World.h"
#include "platform/ads/HouseAdvertSdk.h"
#include "platform/browser/SystemBrowser.h"
#include "platform/car/CarController.h"
#include "platform/car/ChaseCamera.h"
#include "platform/car/SteeringWheel.h"
#include "platform/services/Deployment.h"

namespace platform {

namespace {

AdvertBehaviour advertBehaviour(engine::World& world) {
    AdvertBehaviour behaviour;
    if (!world.services().has<Deployment>()) return behaviour;
    const Deployment& deployment = *world.service<Deployment>();
    behaviour.failLoads = deployment.advertsFail;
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

    const AdvertBehaviour behaviour = advertBehaviour(world);
    services.provide<AdvertSdk>(std::make_shared<HouseAdvertSdk>(world, behaviour));
    services.provide<VideoAdNetwork>(std::make_shared<HouseVideoNetwork>(world, behaviour));
    services.provide<FullscreenAdNetwork>(std::make_shared<HouseFullscreenNetwork>(world, behaviour));
}

} // namespace platform
