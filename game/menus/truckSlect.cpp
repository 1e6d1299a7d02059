/*
 * Makes the stored route truck number decide which of three bus objects is active, then hands that
 * same bus to the chase camera.
 */
#include "game/menus/truckSlect.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/saved_state.h"
#include "platform/car/CarController.h"

#include <array>

namespace game {

void truckSlect::start() {
    const int chosen = world().prefs().getInt(saved_state::kRouteTruck);
    if (chosen < 1 || chosen > 3) return;
    const std::array<engine::Ref<engine::GameObject>*, 3> buses = {&suv, &suv1, &suv2};
    // Stored numbers count from 1 and the array from 0: with 2 stored, i = 1 matches, so suv1 goes
    // on, the others go off, and buses[2 - 1] below is suv1 again.
    for (int i = 0; i < 3; ++i) (*buses[i])->setActive(i + 1 == chosen);
    auto* camera = chaseCamera->getComponent<platform::ChaseCamera>();
    if (!camera) throw engine::MissingReference("'" + chaseCamera->path() + "' has no chase camera");
    camera->setTarget(buses[chosen - 1]->get());
}

void truckSlect::registerClass(engine::Registry& registry) {
    registry.add<truckSlect>("truckSlect")
        .field("suv", &truckSlect::suv)
        .field("suv1", &truckSlect::suv1)
        .field("suv2", &truckSlect::suv2)
        .field("chaseCamera", &truckSlect::chaseCamera);
}

} // namespace game
