/*
 * Each update turns the object about its y axis by speed times frame time: 20 degrees per second
 * over 0.05 s gives 1 degree.
 */
#include "game/menus/Turntable.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

void Turntable::update() { transform().rotate({0, degreesPerSecond * world().time().deltaTime(), 0}, true); }

void Turntable::registerClass(engine::Registry& registry) {
    registry.add<Turntable>("Turntable").field("degreesPerSecond", &Turntable::degreesPerSecond);
}

} // namespace game
