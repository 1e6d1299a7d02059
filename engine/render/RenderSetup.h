#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

class AssetStore;

void registerRenderComponents(Registry& registry);
// Adds the render system, the primitive meshes ("cube", "sphere", "cylinder", "plane", "quad"),
// the skies ("sky_clear", ...), the built-in materials ("Default-Lit", "lit", "unlit",
// "particle") and loaders for content/materials/<name>.json and content/textures/<name>.png.
void installRendering(World& world, const EngineConfig& config);
// The primitive meshes as MeshData assets; installRendering calls it.
void registerPrimitiveMeshes(AssetStore& assets);
// Writes the last rendered frame as a PNG; false when nothing renders.
bool saveRenderedFrame(World& world, const std::string& path);

} // namespace engine
