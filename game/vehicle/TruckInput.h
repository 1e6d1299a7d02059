#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
class Registry;
}

namespace game {

class CameraSwitch;
class TruckController;

// The driver of the twenty-gear truck tagged "Player": every frame the steering axis and the
// brake button's throttle go to its Move, then the keyboard to its InputKeyboard; C cycles the
// cameras, H sounds the horn (its release the air brake), Escape pauses, Space lights the brake
// lamps. Lives on the play scene's control object beside a VehicleHorn and a Pause, and finds
// its truck and the camera cycler at the end of its first frame.
class TruckInput : public engine::Component {
public:
    engine::Ref<TruckController> truckController; // found at the end of the first frame
    engine::Ref<CameraSwitch> camSwitch;          // likewise
    float SteerInput = 0;
    float ThrottleInput = 0; // -1 while the brake button is held, else 0
    float BrakeInput = 0;    // handed on as the brake value; nothing sets it
    bool started = false;    // the partners were found

    // The brake button: pressed, released. Both switch the truck's brake lamps.
    void Brake();
    void Throttle_Brake_Ralease();
    // The camera button.
    void ChangeCamera();

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::Routine FindPartners();
    void lightBrakeLamps(float lightIntensity, float materialIntensity);
};

} // namespace game
