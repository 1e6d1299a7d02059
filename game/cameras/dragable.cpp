/*
 * Switches racevar and CameraMove::canDrag together, always to opposite values.
 */
#include "game/cameras/dragable.h"

#include "engine/core/Registry.h"
#include "game/cameras/CameraMove.h"

namespace game {

bool dragable::racevar = false;

// A static outlives the scene, so a race left without braking would otherwise carry over into the
// next one.
void dragable::start() { racevar = false; }

void dragable::race() {
    racevar = true;
    CameraMove::canDrag = false;
}

void dragable::brake() {
    racevar = false;
    CameraMove::canDrag = true;
}

void dragable::registerClass(engine::Registry& registry) {
    registry.add<dragable>("dragable").op("race", &dragable::race).op("brake", &dragable::brake);
}

} // namespace game
