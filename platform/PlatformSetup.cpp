#include "platform/PlatformSetup.h"

#include "engine/core/World.h"
#include "platform/browser/SystemBrowser.h"
#include "platform/car/CarController.h"
#include "platform/car/ChaseCamera.h"
#include "platform/car/SteeringWheel.h"

namespace platform {

void registerPlatformComponents(engine::Registry& registry) {
    CarController::registerClass(registry);
    ChaseCamera::registerClass(registry);
    SteeringWheel::registerClass(registry);
}

void installPlatform(engine::World& world) {
    if (world.options().headless)
        world.services().provide<Browser>(std::make_shared<HeadlessBrowser>());
    else
        world.services().provide<Browser>(std::make_shared<SystemBrowser>());
}

} // namespace platform
