#pragma once
#include "engine/core/Ref.h"
#include "platform/vehicle/EngineAudio.h"

namespace engine {
class Registry;
}

namespace game {

class TruckController;

// The twenty-gear truck's sounds: the engine loop whose pitch follows the controller's revs
// (1 at idle to 6 at full revs, never above), the gear-shift clip the gearbox asks for, and the
// crash sound on impacts faster than crashVelocity. Silent in the garage.
class TruckAudio : public platform::EngineAudio {
public:
    engine::Ref<TruckController> m_TruckController;

    TruckAudio();

    static void registerClass(engine::Registry& registry);

protected:
    void findDriveModel() override;
    float revs() const override;
};

} // namespace game
