#pragma once
#include "engine/core/GameObject.h"

namespace platform {

// The car-controller package's controller on a vehicle (the route bus). It turns the player's
// pedals, buttons, steering wheel, keyboard and game controller into wheel torques and steering.
// The route mode relies on its steering-wheel mode: while on, the on-screen wheel steers;
// while off, the left and right buttons do.
class CarController : public engine::Component {
public:
    bool steeringWheelMode() const { return steeringWheelMode_; }
    void enableSteeringWheel();
    void disableSteeringWheel();

    // The rest of the drive model is declared in CarDrive.h by the package itself.
protected:
    bool steeringWheelMode_ = false;
    virtual void steeringModeChanged() {}
};

// The package's chase-camera rig: placed in the scene and told which vehicle to follow.
class ChaseCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    void setTarget(engine::GameObject* vehicle) { target = engine::Ref<engine::GameObject>(vehicle); }
};

} // namespace platform
