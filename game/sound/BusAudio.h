#pragma once
#include "engine/core/Ref.h"
#include "platform/vehicle/EngineAudio.h"

namespace engine {
class Registry;
}
namespace platform {
class CarController;
}

namespace game {

// The route bus's engine through the car-controller stand-in: the trucks' engine sound (looping
// clip, pitch following revs, crash on hard impacts), with revs taken from the bus's speed over
// its top speed and, a little, from the accelerator. Silent in the garage.
class BusAudio : public platform::EngineAudio {
public:
    engine::Ref<platform::CarController> car;

    BusAudio();

    // 0..1: three quarters from the speed's share of the top speed, one quarter from the throttle.
    static float busRevs(float speedKmh, float topSpeedKmh, float throttle);

    static void registerClass(engine::Registry& registry);

protected:
    void findDriveModel() override;
    float revs() const override;
};

} // namespace game
