/*
 * Turns the car controller's speed and throttle into the rev figure that the EngineAudio base asks
 * for. findDriveModel keeps the controller found on this object, and revs feeds its readings to
 * busRevs, or gives 0 while there is none.
 */
#include "game/sound/BusAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/menus/scene_names.h"
#include "platform/car/CarController.h"

#include <algorithm>
#include <cmath>

namespace game {

BusAudio::BusAudio() : EngineAudio(scene_names::kGarageMarker) {
    PitchMin = 0.55f;
    PitchMax = 1.6f;
    crashVelocity = 6;
}

float BusAudio::busRevs(float speedKmh, float topSpeedKmh, float throttle) {
    // The floor of 1 keeps a zero top speed from dividing by zero, and the absolute value lets
    // reversing raise the revs too. At 45 of 90 km/h with full throttle the result is 0.75 * 0.5 +
    // 0.25 = 0.625.
    const float speedShare = std::clamp(std::abs(speedKmh) / std::max(topSpeedKmh, 1.0f), 0.0f, 1.0f);
    return std::clamp(0.75f * speedShare + 0.25f * throttle, 0.0f, 1.0f);
}

void BusAudio::findDriveModel() { car = gameObject().getComponent<platform::CarController>(); }

float BusAudio::revs() const {
    const platform::CarController* controller = car.get();
    return controller ? busRevs(controller->speedKmh(), controller->topSpeed, controller->throttle()) : 0.0f;
}

void BusAudio::registerClass(engine::Registry& registry) {
    auto builder = registry.add<BusAudio>("BusAudio");
    describeFields(builder);
}

} // namespace game
