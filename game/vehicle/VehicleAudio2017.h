#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
class Registry;
struct Collision;
}

namespace game {

class VehicleController2017;

// The upgradable truck's engine sound: a looping clip whose pitch follows the controller's revs
// (capped at PitchMax), a gear-shift clip on request, and a crash sound on hard impacts. Silent
// in the garage.
class VehicleAudio2017 : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> EngineSound;
    engine::Ref<engine::AudioSource> gearSource; // added at start, non-positional
    std::shared_ptr<engine::AudioClip> gearShiftClip;
    float gearVolume = 1;
    float pitchMultiplier = 1;
    float PitchMin = 0.4343f;
    float PitchMax = 1.7f;
    engine::Ref<engine::AudioSource> audioSource;      // the engine source on this object
    engine::Ref<engine::AudioSource> vehicleBackingUp; // the reversing beeper
    engine::Ref<VehicleController2017> m_TruckController;
    float crashVelocity = 10; // m/s relative; a crash must be faster
    std::string garageSceneName = "Garage";
    engine::Ref<engine::AudioSource> crashSound;

    // Plays gearShiftClip once on gearSource.
    void ChangeGear();
    static float ULerp(float from, float to, float value);

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
