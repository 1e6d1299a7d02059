/*
 * Watches one tagged vehicle and turns changes in its state into sounds. Each update first makes
 * sure there is an active vehicle, then reduces its controller to a DriveState, which the brake
 * and beeper steps compare with flags and sources kept from earlier frames. Pick-ups, drop-offs
 * and the award panel are watched by whether their objects are active. awake has to run first,
 * because the other steps use the three sources it creates.
 */
#include "game/sound/DriveSounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/sound/BusAudio.h"
#include "game/vehicle/VehicleController2017.h"
#include "platform/car/CarController.h"

#include <cmath>

namespace game {

namespace {
// Limits the tag search while no vehicle is found: a search at frame 100 allows the next at frame
// 115.
constexpr uint64_t kSearchEveryFrames = 15;
constexpr float kBrakeOn = 0.5f;   // pedal share that counts as a hard press
constexpr float kBrakeOff = 0.2f;  // below this the pedal is let go
constexpr float kRollingSpeed = 2; // m/s: faster than this the vehicle is under way
}

engine::AudioSource& DriveSounds::addSource(bool loop) {
    auto& source = gameObject().addComponent<engine::AudioSource>();
    source.loop = loop;
    source.volume = volume;
    source.spatialBlend = 0;
    return source;
}

// The horn and the beeper have sources of their own because each is stopped by itself, which must
// not cut off the one-shot effects.
void DriveSounds::awake() {
    effects_ = &addSource(false);
    hornSource_ = &addSource(false);
    hornSource_->clip = horn;
    beepSource_ = &addSource(true);
    beepSource_->clip = reverseBeep;
}

void DriveSounds::findVehicle() {
    const uint64_t frame = world().time().frameCount();
    // nextSearch_ starts at 0, so the first update searches without waiting.
    if (frame < nextSearch_) return;
    nextSearch_ = frame + kSearchEveryFrames;
    if (engine::GameObject* found = world().findWithTag(vehicleTag)) attach(*found);
}

void DriveSounds::attach(engine::GameObject& vehicle) {
    // The brake flags are reset so that a new vehicle does not inherit a squeal or a pending hiss
    // from the one before.
    vehicle_ = &vehicle;
    rolling_ = false;
    squealing_ = false;
    watchVolumes();
    // Checked before anything is added, so a vehicle with an EngineAudio gets no extra sources.
    if (!engineSound || vehicle.getComponent<platform::EngineAudio>()) return;
    // The engine source goes on first: the engine sound takes the object's first source.
    vehicle.addComponent<engine::AudioSource>();
    auto& crashSource = vehicle.addComponent<engine::AudioSource>();
    crashSource.clip = crash;
    crashSource.volume = volume;
    auto& engineAudio = vehicle.addComponent<BusAudio>();
    engineAudio.EngineSound = engineSound;
    engineAudio.crashSound = &crashSource;
}

DriveState DriveSounds::readState() const {
    const engine::GameObject* driven = vehicle_.get();
    // No vehicle, or one with neither controller, reads as standing still with no brake and not
    // reversing.
    if (!driven) return {};
    if (const auto* car = driven->getComponent<platform::CarController>()) {
        // In reverse the accelerator is what stops the bus.
        return {car->forwardSpeed(), car->reversing() ? car->throttle() : car->brake(), car->reversing()};
    }
    if (const auto* truck = driven->getComponent<VehicleController2017>()) {
        // Forward speed is the z part of the truck's local velocity. At speed 5 with throttleInput
        // -0.6 the product is negative, so the brake reads 0.6; with +0.6 it reads 0. At a
        // standstill the product is 0 and only the handbrake counts.
        const float speed = truck->localVel.z;
        // The truck brakes by pushing against its direction of travel, or on the handbrake.
        const float against = speed * truck->throttleInput < 0 ? std::abs(truck->throttleInput) : 0.0f;
        return {speed, truck->handBrake ? 1.0f : against, truck->reversing};
    }
    return {};
}

void DriveSounds::update() {
    // A vehicle that was switched off is let go, and a replacement may be attached in this same
    // frame. Until one is found, nothing below runs.
    if (!vehicle_ || !vehicle_->activeInHierarchy()) {
        vehicle_ = nullptr;
        findVehicle();
        if (!vehicle_) return;
    }
    if (hornKey) {
        const engine::Input* input = world().system<engine::Input>();
        if (input && input->getKeyDown(engine::Key::H)) HornOn();
        if (input && input->getKeyUp(engine::Key::H)) HornOff();
    }
    const DriveState state = readState();
    playBrakes(state);
    playReverseBeep(state);
    playServedVolumes(pickUps_, pickUp);
    playServedVolumes(dropOffs_, delivery);
    playAward();
}

void DriveSounds::playBrakes(const DriveState& state) {
    const float speed = std::abs(state.forwardSpeed);
    if (state.brake < kBrakeOff) squealing_ = false;
    if (state.brake >= kBrakeOn && speed > squealSpeed && !squealing_) {
        squealing_ = true;
        playOnce(brake);
    }
    // The hiss is armed above 2 m/s and sounds below restSpeed, so a vehicle that creeps or rocks
    // at low speed does not hiss repeatedly. Braking from 10 m/s arms it on the way and sounds it
    // once, below 0.3 with the default restSpeed. Coming to rest without the brake leaves it
    // armed.
    if (speed > kRollingSpeed) rolling_ = true;
    if (rolling_ && speed < restSpeed && state.brake >= kBrakeOff) {
        rolling_ = false;
        playOnce(airBrake);
    }
}

void DriveSounds::playReverseBeep(const DriveState& state) {
    if (!reverseBeep) return;
    engine::AudioSource& beep = *beepSource_;
    // The source's own playing state stands in for a flag: play and stop are called only when it
    // disagrees with the gear.
    if (state.reversing && !beep.isPlaying()) beep.play();
    if (!state.reversing && beep.isPlaying()) beep.stop();
}

void DriveSounds::playAward() {
    const engine::GameObject* panel = awardPanel.get();
    const bool shown = panel && panel->activeInHierarchy();
    // Chimes only on the change from hidden to shown, so a panel that stays open sounds once. A
    // missing panel counts as hidden.
    if (shown && !awardShown_) playOnce(award);
    awardShown_ = shown;
}

void DriveSounds::playOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (clip) effects_->playOneShot(clip);
}

void DriveSounds::watchVolumes() {
    // Both lists are rebuilt for each vehicle found, so volumes already served before then are not
    // carried over.
    pickUps_.clear();
    dropOffs_.clear();
    for (engine::GameObject* volume : world().findAllWithTag(pickUpTag)) pickUps_.emplace_back(volume);
    for (engine::GameObject* volume : world().findAllWithTag(dropOffTag)) dropOffs_.emplace_back(volume);
}

void DriveSounds::playServedVolumes(std::vector<engine::Ref<engine::GameObject>>& volumes,
                                    const std::shared_ptr<engine::AudioClip>& chime) {
    for (engine::Ref<engine::GameObject>& volume : volumes) {
        engine::GameObject* watched = volume.get();
        // Empty entries are passed over without a chime, and active volumes go on waiting.
        if (!watched || watched->activeInHierarchy()) continue;
        // Emptying the entry makes each volume chime once, even if it is switched on again later.
        // The entry stays in the vector, so the loop over it remains valid.
        volume = nullptr;
        playOnce(chime);
    }
}

void DriveSounds::HornOn() {
    engine::AudioSource& source = *hornSource_;
    // A repeated call while the horn sounds changes nothing.
    if (!source.isPlaying()) source.play();
}

void DriveSounds::HornOff() { hornSource_->stop(); }

void DriveSounds::registerClass(engine::Registry& registry) {
    registry.add<DriveSounds>("DriveSounds")
        .field("vehicleTag", &DriveSounds::vehicleTag)
        .field("engineSound", &DriveSounds::engineSound)
        .field("crash", &DriveSounds::crash)
        .field("brake", &DriveSounds::brake)
        .field("airBrake", &DriveSounds::airBrake)
        .field("horn", &DriveSounds::horn)
        .field("reverseBeep", &DriveSounds::reverseBeep)
        .field("pickUp", &DriveSounds::pickUp)
        .field("delivery", &DriveSounds::delivery)
        .field("award", &DriveSounds::award)
        .field("pickUpTag", &DriveSounds::pickUpTag)
        .field("dropOffTag", &DriveSounds::dropOffTag)
        .field("awardPanel", &DriveSounds::awardPanel)
        .field("squealSpeed", &DriveSounds::squealSpeed)
        .field("restSpeed", &DriveSounds::restSpeed)
        .field("volume", &DriveSounds::volume)
        .field("hornKey", &DriveSounds::hornKey)
        .op("HornOn", &DriveSounds::HornOn)
        .op("HornOff", &DriveSounds::HornOff);
}

} // namespace game
