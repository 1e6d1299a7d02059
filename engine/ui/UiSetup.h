#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerUiComponents(Registry& registry);
// Sprite and font loaders of the asset store (content/sprites, content/fonts, generated shapes).
void installUiAssets(World& world);
// The asset loaders and the UI system; it draws once the renderer has a GL context.
void installUi(World& world, const EngineConfig& config);

} // namespace engine
