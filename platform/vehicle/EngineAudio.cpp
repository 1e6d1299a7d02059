/*
 * Plays an engine loop whose pitch tracks the revs, plus one-shot gear and crash sounds. start()
 * has to run first, because it finds the drive model and sets the two sources that update() and
 * ChangeGear() dereference. In a silent scene start() stops the loop again and disables the
 * component.
 */
#include "platform/vehicle/EngineAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>

namespace platform {

void EngineAudio::ChangeGear() {
    engine::AudioSource& source = *gearSource;
    source.stop();
    source.clip = gearShiftClip;
    source.play();
}

float EngineAudio::ULerp(float from, float to, float value) { return uLerp(from, to, value); }

// With the default 1 and 6, revs 0.5 gives 3.5. The cap applies before pitchMultiplier, so a
// multiplier above 1 can carry the result past PitchMax.
float EngineAudio::pitchFor(float revs) const { return std::min(PitchMax, uLerp(PitchMin, PitchMax, revs)) * pitchMultiplier; }

bool EngineAudio::silentIn(const std::string& sceneName) const {
    return sceneName.find(silentSceneMarker_) != std::string::npos || sceneName == garageSceneName;
}

void EngineAudio::start() {
    findDriveModel();
    // The engine source is the one the scene put on the object (the first, if it has several);
    // look it up before adding the gear source.
    audioSource = gameObject().getComponent<engine::AudioSource>();
    auto& gear = gameObject().addComponent<engine::AudioSource>();
    gear.loop = false;
    gear.playOnAwake = false;
    gear.spatialBlend = 0;
    gear.volume = gearVolume;
    gearSource = &gear;

    engine::AudioSource& engineSource = *audioSource;
    engineSource.clip = EngineSound;
    engineSource.loop = true;
    engineSource.play();
    if (silentIn(world().activeSceneName())) {
        engineSource.stop();
        setEnabled(false);
    }
}

void EngineAudio::update() { audioSource->pitch = pitchFor(revs()); }

void EngineAudio::onCollisionEnter(const engine::Collision& collision) {
    if (glm::length(collision.relativeVelocity) <= crashVelocity) return;
    engine::AudioSource& crash = *crashSound;
    // A second impact during the clip neither restarts nor layers it.
    if (!crash.isPlaying()) crash.play();
}

} // namespace platform
