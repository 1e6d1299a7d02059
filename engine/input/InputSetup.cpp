#include "engine/input/InputSetup.h"

#include "engine/core/World.h"

namespace engine {

void registerInputComponents(Registry&) {}
void installInput(World&, const EngineConfig&) {}

} // namespace engine
