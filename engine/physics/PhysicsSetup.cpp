#include "engine/physics/PhysicsSetup.h"

#include "engine/core/World.h"

namespace engine {

void registerPhysicsComponents(Registry&) {}
void installPhysics(World&) {}

} // namespace engine
