#include "platform/car/CarController.h"

namespace platform {

void CarController::enableSteeringWheel() {
    if (steeringWheelMode_) return;
    steeringWheelMode_ = true;
    steeringModeChanged();
}

void CarController::disableSteeringWheel() {
    if (!steeringWheelMode_) return;
    steeringWheelMode_ = false;
    steeringModeChanged();
}

} // namespace platform
