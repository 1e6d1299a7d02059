#include "platform/PlatformSetup.h"

#include "engine/core/World.h"
#include "platform/car/CarController.h"
#include "platform/car/ChaseCamera.h"
#include "platform/car/SteeringWheel.h"

namespace platform {

void registerPlatformComponents(engine::Registry& registry) {
    CarController::registerClass(registry);
    ChaseCamera::registerClass(registry);
    SteeringWheel::registerClass(registry);
}

void installPlatform(engine::World&) {}

} // namespace platform
