/*
 * Entry points that register the physics components and give a world physics.
 */
#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerPhysicsComponents(Registry& registry);
void installPhysics(World& world);

} // namespace engine
