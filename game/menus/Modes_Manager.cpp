/*
 * On start it reads the variant Truckselect keeps in static memory and switches two groups of
 * scene objects to match. Variant 2 leaves the snow group active and variant 1 the green one,
 * while other values touch neither. The two static queries follow the same rule, so they must
 * change together with start.
 */
#include "game/menus/Modes_Manager.h"

#include "engine/core/World.h"
#include "game/menus/Truckselect.h"

namespace game {

void Modes_Manager::start() {
    // The variant that appears is switched on before the other goes.
    if (Truckselect::mode == 2) {
        showSnow(true);
        showGreen(false);
    } else if (Truckselect::mode == 1) {
        showGreen(true);
        showSnow(false);
    }
}

// Tests for the opposite variant: with mode 0 both queries return true, because start then hides
// neither set.
bool Modes_Manager::greenMayShow() { return Truckselect::mode != 2; }
bool Modes_Manager::snowMayShow() { return Truckselect::mode != 1; }

void Modes_Manager::showGreen(bool shown) {
    for (auto* piece : {&greenroad_1, &greenroad_2, &greenroad_3, &terror_green, &green_trees}) (*piece)->setActive(shown);
}

void Modes_Manager::showSnow(bool shown) {
    for (auto* piece : {&snowroad_1, &snowroad_2, &snowroad_3, &terror_snow}) (*piece)->setActive(shown);
}

void Modes_Manager::registerClass(engine::Registry& registry) {
    registry.add<Modes_Manager>("Modes_Manager")
        .field("greenroad_1", &Modes_Manager::greenroad_1)
        .field("greenroad_2", &Modes_Manager::greenroad_2)
        .field("greenroad_3", &Modes_Manager::greenroad_3)
        .field("terror_green", &Modes_Manager::terror_green)
        .field("green_trees", &Modes_Manager::green_trees)
        .field("snowroad_1", &Modes_Manager::snowroad_1)
        .field("snowroad_2", &Modes_Manager::snowroad_2)
        .field("snowroad_3", &Modes_Manager::snowroad_3)
        .field("terror_snow", &Modes_Manager::terror_snow);
}

} // namespace game
