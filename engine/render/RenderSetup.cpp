#include "engine/render/RenderSetup.h"

#include "engine/core/World.h"

namespace engine {

void registerRenderComponents(Registry&) {}
void installRendering(World&, const EngineConfig&) {}
bool saveRenderedFrame(World&, const std::string&) { return false; }

} // namespace engine
