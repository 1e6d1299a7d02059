#pragma once
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"

#include <memory>

namespace rendertest {

// The render tests' stage: rendering installed offscreen (no window) for a `width` x `height`
// frame, under a sky of one colour from zenith to nadir, so whatever is not drawn reads as it.
inline engine::RenderSystem& installOffscreen(engine::World& world, int width, int height,
                                              engine::Color skyColor = {0.2f, 0.4f, 0.9f, 1}) {
    world.screen().width = width;
    world.screen().height = height;
    engine::EngineConfig config;
    config.headless = false;
    config.offscreen = true;
    engine::registerRenderComponents(world.registry());
    engine::installRendering(world, config);
    auto sky = std::make_shared<engine::Material>(engine::ShaderKind::Sky);
    for (const char* band : {"_TopColor", "_HorizonColor", "_GroundColor"}) sky->setColor(band, skyColor);
    world.setSky(sky);
    return *world.system<engine::RenderSystem>();
}

} // namespace rendertest
