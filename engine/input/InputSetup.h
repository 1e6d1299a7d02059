/*
 * Adds the Input system to a World, with devices unless headless.
 */
#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerInputComponents(Registry& registry);
void installInput(World& world, const EngineConfig& config);

} // namespace engine
