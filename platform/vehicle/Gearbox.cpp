/*
 * Splits a speed range into equal gear bands and shifts between them. The routine polls its host,
 * turns the speed into a fraction, asks shiftFor for a direction and changes the gear once the
 * delay is over. A speed several bands away is worked off one gear per pass.
 */
#include "platform/vehicle/Gearbox.h"

#include "engine/audio/AudioSource.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Gearbox::fraction(float speed) const { return std::abs(speed / spreadSpeed); }

int Gearbox::count() const { return gears > 0 ? gears : 1; }

float Gearbox::bandStart(int gear) const { return (1.0f / static_cast<float>(count())) * static_cast<float>(gear); }

// With ten gears, gear 2 covers 0.2 to 0.3: 0.35 gives 1 and 0.15 gives -1. The top gear has no
// up-shift, so fractions above 1 stay there.
int Gearbox::shiftFor(int gear, float f) const {
    if (gear > 0 && f < bandStart(gear)) return -1;
    if (f > bandStart(gear + 1) && gear < count() - 1) return 1;
    return 0;
}

float Gearbox::bandPosition(int gear, float f) const {
    const float start = bandStart(gear);
    const float end = bandStart(gear + 1);
    return std::clamp((f - start) / (end - start), 0.0f, 1.0f);
}

// In gear 5 of 10, low is curveFactor(0.5) = 0.75 and high is 1, so a factor of 0.5 gives 0.875.
float Gearbox::revs(int gear, float gearFactor) const {
    const float g = static_cast<float>(gear) / static_cast<float>(count());
    const float low = uLerp(0, 1, curveFactor(g));
    const float high = uLerp(1, 1, g);
    return uLerp(low, high, gearFactor);
}

float Gearbox::smoothGearFactor(float gearFactor, float target, float dt) {
    // The clamp makes a step longer than 0.2 s land on the target instead of overshooting it.
    const float t = std::clamp(dt * 5, 0.0f, 1.0f);
    return gearFactor + (target - gearFactor) * t;
}

namespace {

void setVolume(engine::AudioSource* sound, float volume) {
    if (sound) sound->volume = volume;
}

} // namespace

engine::Routine runAutomaticGearbox(GearboxHost& host) {
    for (;;) {
        co_await engine::WaitForSeconds{kGearboxPollSeconds};
        if (host.rollingBack()) {
            if (host.grounded()) host.gear() = 0;
            continue;
        }
        if (!host.grounded()) continue;
        const Gearbox box = host.gearbox();
        const int shift = box.shiftFor(host.gear(), box.fraction(host.gearboxSpeed()));
        if (shift == 0) continue;
        // The old gear (and its torque) stays in force until the shift is through.
        setVolume(host.engineSound(), shift < 0 ? kDownShiftVolume : kUpShiftVolume);
        host.gearChangeBegins();
        co_await engine::WaitForSeconds{shift < 0 ? 0.0f : box.upShiftDelay};
        setVolume(host.engineSound(), kEngineVolume);
        host.gear() += shift;
    }
}

} // namespace platform
