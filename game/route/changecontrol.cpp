/*
 * Switches the bus between steering-wheel mode and its other controls, with b as the remembered
 * mode. Both operations flip b, but hidesteering always disables the wheel, whatever b becomes.
 */
#include "game/route/changecontrol.h"

#include "engine/core/World.h"
#include "platform/car/CarController.h"

namespace game {

namespace {
constexpr const char* kBusTag = "bus";
}

void changecontrol::start() { player1 = world().findWithTag(kBusTag); }

void changecontrol::changeControl1() {
    player1 = world().findWithTag(kBusTag);
    const bool wasOn = b;
    b = !b;
    platform::CarController& car = carOf(*player1);
    if (wasOn) car.disableSteeringWheel();
    else car.enableSteeringWheel();
}

// Relies on player1 from start or the last button press. If b was false it becomes true here, so
// the next press takes the disable branch and the wheel stays off.
void changecontrol::hidesteering() {
    b = !b;
    carOf(*player1).disableSteeringWheel();
}

platform::CarController& changecontrol::carOf(engine::GameObject& bus) const {
    auto* car = bus.getComponent<platform::CarController>();
    if (!car) throw engine::MissingReference("'" + bus.path() + "' has no car controller");
    return *car;
}

void changecontrol::registerClass(engine::Registry& registry) {
    registry.add<changecontrol>("changecontrol")
        .field("player1", &changecontrol::player1)
        .field("b", &changecontrol::b)
        .op("changeControl1", &changecontrol::changeControl1)
        .op("hidesteering", &changecontrol::hidesteering);
}

} // namespace game
