/*
 * Gathers a camera's live, enabled post effects in component order, so the order of its components
 * sets the order of the chain.
 */
#include "engine/render/PostEffect.h"

#include "engine/core/GameObject.h"

namespace engine {

void collectPostEffects(const GameObject& camera, std::vector<const PostEffect*>& out) {
    out.clear();
    for (const auto& component : camera.components()) {
        if (component->isDestroyed() || !component->enabled()) continue;
        if (const auto* effect = dynamic_cast<const PostEffect*>(component.get())) out.push_back(effect);
    }
}

} // namespace engine
