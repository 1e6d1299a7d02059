#include "engine/input/InputSetup.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

void registerInputComponents(Registry&) {}

void installInput(World& world, const EngineConfig& config) {
    // Headless runs read no devices: only what tests and bots inject.
    world.addSystem(std::make_unique<Input>(!config.headless));
}

} // namespace engine
