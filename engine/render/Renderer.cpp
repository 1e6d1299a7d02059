/*
 * Adds a renderer to its world's RenderSystem and removes it again; a world without that system is
 * skipped.
 */
#include "engine/render/Renderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderer::joinSystems() {
    if (auto* system = world().system<RenderSystem>()) system->add(*this);
}

void Renderer::leaveSystems() {
    if (auto* system = world().system<RenderSystem>()) system->remove(*this);
}

} // namespace engine
