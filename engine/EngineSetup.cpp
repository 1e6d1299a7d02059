/*
 * Gathers the engine's modules behind single calls: one describes their component classes to a
 * registry, another hooks their systems into a world. Animation takes part in the first alone, as
 * a component that needs no system installed here.
 */
#include "engine/EngineSetup.h"

#include "engine/anim/AnimSetup.h"
#include "engine/audio/AudioSetup.h"
#include "engine/core/World.h"
#include "engine/input/InputSetup.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/UiSetup.h"

namespace engine {

void registerEngineComponents(Registry& registry) {
    registerPhysicsComponents(registry);
    registerRenderComponents(registry);
    registerAudioComponents(registry);
    registerInputComponents(registry);
    registerUiComponents(registry);
    registerAnimComponents(registry);
}

void installEngineSystems(World& world, const EngineConfig& config) {
    // Order matters: input is read first, the window presents last.
    installInput(world, config);
    // Physics takes no config, so it is installed the same way headless or windowed.
    installPhysics(world);
    installAudio(world, config);
    installRendering(world, config);
    installUi(world, config);
}

bool writeScreenshot(World& world, const std::string& path) { return saveRenderedFrame(world, path); }

} // namespace engine
