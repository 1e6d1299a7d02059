#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerUiComponents(Registry& registry);
void installUi(World& world, const EngineConfig& config);

} // namespace engine
