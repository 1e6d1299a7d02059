#pragma once
#include "engine/core/Ref.h"
#include "platform/vehicle/EngineAudio.h"

namespace engine {
class AudioSource;
class Registry;
}

namespace game {

class VehicleController2017;

// The upgradable truck's sounds: the engine loop whose pitch follows the controller's revs
// (0.4343 at idle to 1.7 at full revs), the gear-shift clip on request, the crash sound on
// impacts faster than crashVelocity, and the reversing beeper the controller switches. Silent
// in the garage.
class VehicleAudio2017 : public platform::EngineAudio {
public:
    engine::Ref<engine::AudioSource> vehicleBackingUp; // the reversing beeper
    engine::Ref<VehicleController2017> m_TruckController;

    VehicleAudio2017();

    static void registerClass(engine::Registry& registry);

protected:
    void findDriveModel() override;
    float revs() const override;
};

} // namespace game
