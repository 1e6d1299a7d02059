#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerRenderComponents(Registry& registry);
void installRendering(World& world, const EngineConfig& config);
// Writes the last rendered frame as a PNG; false when nothing renders.
bool saveRenderedFrame(World& world, const std::string& path);

} // namespace engine
