/*
 * Enters lights into the world's render system and takes them out again, and derives their
 * position and direction from the object's transform.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }
Vec3 Light::position() const { return transform().position(); }

void Light::joinSystems() {
    // A world without a render system is allowed: the light then simply registers nowhere.
    if (auto* system = world().system<RenderSystem>()) system->add(*this);
}

void Light::leaveSystems() {
    if (auto* system = world().system<RenderSystem>()) system->remove(*this);
}

void Light::describe(Registry& registry) {
    registry.add<Light>("Light")
        .field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}

} // namespace engine
