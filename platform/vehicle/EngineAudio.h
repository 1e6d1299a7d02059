#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <memory>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
struct Collision;
}

namespace platform {

// The sound of a truck's engine, shared by the trucks' sound components: a looping engine clip
// whose pitch follows the drive model's revs, capped at PitchMax; a second, non-positional
// source for the gear-shift clip; a crash sound on impacts faster than `crashVelocity`.
// In the garage the engine stops as soon as it started and the component switches itself off.
class EngineAudio : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> EngineSound;
    engine::Ref<engine::AudioSource> gearSource; // added at start
    std::shared_ptr<engine::AudioClip> gearShiftClip;
    float gearVolume = 1;
    float pitchMultiplier = 1;
    float PitchMin = 1;  // at revs 0
    float PitchMax = 6;  // at revs 1, and the ceiling
    engine::Ref<engine::AudioSource> audioSource; // the engine source already on this object
    float crashVelocity = 10; // m/s, relative; only a faster impact crashes
    std::string garageSceneName = "Garage";
    engine::Ref<engine::AudioSource> crashSound;

    // Plays gearShiftClip once, from its start, on gearSource.
    void ChangeGear();
    static float ULerp(float from, float to, float value);
    // min(PitchMax, ULerp(PitchMin, PitchMax, revs)) * pitchMultiplier.
    float pitchFor(float revs) const;

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;

protected:
    // `silentSceneMarker`: the engine stays silent in scenes whose name contains it (or equals
    // garageSceneName).
    explicit EngineAudio(const char* silentSceneMarker) : silentSceneMarker_(silentSceneMarker) {}

    // Finds the drive model on the same object (start, before anything else).
    virtual void findDriveModel() = 0;
    // The drive model's engine revs, 0..1.
    virtual float revs() const = 0;

    template <class T>
    static engine::ClassBuilder<T>& describeFields(engine::ClassBuilder<T>& builder) {
        return builder.field("EngineSound", &EngineAudio::EngineSound)
            .field("gearShiftClip", &EngineAudio::gearShiftClip)
            .field("gearVolume", &EngineAudio::gearVolume)
            .field("pitchMultiplier", &EngineAudio::pitchMultiplier)
            .field("PitchMin", &EngineAudio::PitchMin)
            .field("PitchMax", &EngineAudio::PitchMax)
            .field("crashVelocity", &EngineAudio::crashVelocity)
            .field("garageSceneName", &EngineAudio::garageSceneName)
            .field("crashSound", &EngineAudio::crashSound)
            .op("ChangeGear", &EngineAudio::ChangeGear);
    }

private:
    bool silentIn(const std::string& sceneName) const;
    const char* silentSceneMarker_;
};

} // namespace platform
