#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace engine {
class Collider;
class Registry;
}

namespace game {

class VehicleController2017;

// A swamp: a vehicle driven by VehicleController2017 (tag "Player") that drives in has its
// engine power divided by `brakeMultiplier` and is braked with `brakePower` every physics step
// while inside; when it leaves, its engine power is multiplied back.
//
// A vehicle counts once however many of its colliders are inside: its power is divided when the
// first comes in and given back when the last goes out, so a truck of seven boxes is not slowed
// seven times over. On leaving it gets back the brake power it came in with rather than none,
// so a truck still brakes after a swamp. A multiplier of 0 or below would make the power
// infinite or turn it round; such a swamp only brakes.
class SwampTrigger : public engine::Component {
public:
    float brakeMultiplier = 3;
    float brakePower = 100;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void registerClass(engine::Registry& registry);

private:
    struct Visitor {
        const VehicleController2017* vehicle = nullptr;
        int collidersInside = 0;
        float brakePowerBefore = 0;
    };
    // The vehicle of a "Player" collider; null for any other tag.
    static VehicleController2017* vehicleOf(engine::Collider& other);
    Visitor* visitorOf(const VehicleController2017& vehicle);
    bool slows() const { return brakeMultiplier > 0; }

    std::vector<Visitor> inside_;
};

} // namespace game
