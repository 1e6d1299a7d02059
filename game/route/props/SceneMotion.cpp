/*
 * Two small scene behaviours: one carries an object round another's position a little each frame,
 * the other activates an object once at start.
 */
#include "game/route/props/SceneMotion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

void rotatearound::update() {
    const engine::Vec3 centre = cube1->transform().position();
    const engine::Quat turn = engine::angleAxis(kDegreesPerSecond * world().time().deltaTime(), {0, 1, 0});
    engine::Transform& self = transform();
    // Turning the offset keeps the distance to the centre: a 0.05 s frame turns it 1 degree.
    // Recomputing the centre each frame follows a moving cube1.
    self.setPosition(centre + turn * (self.position() - centre));
    self.setRotation(turn * self.rotation());
}

void rotatearound::registerClass(engine::Registry& registry) {
    registry.add<rotatearound>("rotatearound").field("cube1", &rotatearound::cube1);
}

void enableobjects::start() { G1->setActive(true); }

void enableobjects::registerClass(engine::Registry& registry) {
    registry.add<enableobjects>("enableobjects").field("G1", &enableobjects::G1);
}

} // namespace game
