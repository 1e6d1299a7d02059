/*
 * Plays the horn and the air brake through one shared source, so HornOff replaces the horn's clip
 * and sounds at once.
 */
#include "game/vehicle/VehicleHorn.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace game {

void VehicleHorn::HornOn() {
    // While the source still plays, whichever clip it is, a new press changes nothing.
    if (hornSource->isPlaying()) return;
    hornSource->clip = horn;
    hornSource->play();
}

void VehicleHorn::HornOff() {
    hornSource->clip = airBrake;
    hornSource->play();
}

void VehicleHorn::registerClass(engine::Registry& registry) {
    registry.add<VehicleHorn>("VehicleHorn")
        .field("hornSource", &VehicleHorn::hornSource)
        .field("horn", &VehicleHorn::horn)
        .field("airBrake", &VehicleHorn::airBrake)
        .op("HornOn", &VehicleHorn::HornOn)
        .op("HornOff", &VehicleHorn::HornOff);
}

} // namespace game
