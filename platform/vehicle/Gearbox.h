#pragma once
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
}

namespace platform {

// An automatic box of `gears` equal speed bands spread over `spreadSpeed` (in whatever speed
// unit the vehicle compares, miles per hour here). Gear g covers the speed fractions
// [g / gears, (g + 1) / gears]; shifting tests are strict, so a fraction exactly on an edge
// shifts neither way. An up-shift takes `upShiftDelay` seconds, a down-shift one frame.
struct Gearbox {
    int gears = 10;
    float spreadSpeed = 300;
    float upShiftDelay = 0.3f;

    // |speed / spreadSpeed|.
    float fraction(float speed) const;
    // The speed fraction where `gear` begins: (1 / gears) * gear.
    float bandStart(int gear) const;
    // The shift a speed fraction calls for in `gear`: -1 down, +1 up, 0 stay.
    int shiftFor(int gear, float fraction) const;
    // Where `fraction` lies inside the band of `gear`, 0 at its start .. 1 at its end.
    float bandPosition(int gear, float fraction) const;
    // Engine revs 0..1: the band position lifted by the gear, so revs fall at each up-shift
    // by less and less.
    float revs(int gear, float gearFactor) const;
    // The band position eased towards its target: a fraction dt * 5 of the way per call.
    static float smoothGearFactor(float gearFactor, float target, float dt);
    // The number of gears, at least 1 (a box set to none behaves as a single gear).
    int count() const;
};

// The two trucks' boxes as data: the hauler's 20 gears of 7 mph each up to 140 mph, and the
// upgradable truck's 10 gears of 30 mph each over a 300 mph spread.
inline constexpr Gearbox kTwentyGearBox{20, 140, 0.3f};
inline constexpr Gearbox kTenGearBox{10, 300, 0.3f};

// What a drive model lets its automatic box see and do. The box runs as the drive model's
// timed sequence (`runAutomaticGearbox`) and reads the host afresh at every pass.
class GearboxHost {
public:
    virtual Gearbox gearbox() const = 0;
    virtual int& gear() = 0;
    // Signed speed in the box's unit.
    virtual float gearboxSpeed() const = 0;
    // While true, the box drops to gear 0 (when grounded) and does nothing else.
    virtual bool rollingBack() const = 0;
    // While false, no shift happens.
    virtual bool grounded() const { return true; }
    // The engine sound, dipped while a shift is under way; null if there is none.
    virtual engine::AudioSource* engineSound() const = 0;
    // A shift begins (a gear-change clip, for vehicles that have one).
    virtual void gearChangeBegins() {}

protected:
    ~GearboxHost() = default;
};

// The engine-sound volume during a down-shift, during an up-shift, and afterwards.
inline constexpr float kDownShiftVolume = 0.7f;
inline constexpr float kUpShiftVolume = 0.3f;
inline constexpr float kEngineVolume = 1.0f;
// How often the box looks at the speed, in seconds.
inline constexpr float kGearboxPollSeconds = 0.01f;

// The endless gear-change sequence: poll, then at most one shift per pass.
engine::Routine runAutomaticGearbox(GearboxHost& host);

} // namespace platform
