#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class Registry;
}

namespace game {

// What the event sounds need to know of the driven vehicle this frame.
struct DriveState {
    float forwardSpeed = 0; // m/s along the vehicle's forward axis, negative backwards
    float brake = 0;        // 0..1, the pedal that slows the vehicle in its direction of travel
    bool reversing = false;
};

// The sounds of driving, for whichever vehicle of the scene carries `vehicleTag` and is active
// (found again whenever the one it had goes away): the brakes squealing when pressed hard at
// speed, the air brake's hiss as the vehicle comes to rest under braking, the horn, the reversing
// beeper, and chimes when a pick-up or drop-off volume that was there at the start does its work
// (the level switches it off as the vehicle is served there), and when the award panel appears. With `engineSound` set it also gives the vehicle its engine
// and crash sound (BusAudio), for vehicles that have none of their own. Reads the bus's
// car-controller stand-in or the cargo truck's controller. Its sounds are plain 2D sources on
// this object: they are the player's own vehicle.
class DriveSounds : public engine::Component {
public:
    std::string vehicleTag = "bus";
    std::shared_ptr<engine::AudioClip> engineSound; // unset: the vehicle has its own engine sound
    std::shared_ptr<engine::AudioClip> crash;
    std::shared_ptr<engine::AudioClip> brake;
    std::shared_ptr<engine::AudioClip> airBrake;
    std::shared_ptr<engine::AudioClip> horn;
    std::shared_ptr<engine::AudioClip> reverseBeep; // unset: the vehicle has its own beeper
    std::shared_ptr<engine::AudioClip> pickUp;
    std::shared_ptr<engine::AudioClip> delivery;
    std::shared_ptr<engine::AudioClip> award;
    std::string pickUpTag = "pickluggage";
    std::string dropOffTag = "dropluggage";
    engine::Ref<engine::GameObject> awardPanel; // the award chime sounds as this appears
    float squealSpeed = 4;     // m/s: a hard brake above this squeals
    float restSpeed = 0.3f;    // m/s: below this the vehicle has come to rest
    float volume = 0.8f;
    bool hornKey = false;      // H sounds the horn while held (the bus; the trucks' input has its own)

    engine::GameObject* vehicle() const { return vehicle_.get(); }
    // Horn button: sounds until released.
    void HornOn();
    void HornOff();

    void awake() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::AudioSource& addSource(bool loop);
    void findVehicle();
    void attach(engine::GameObject& vehicle);
    DriveState readState() const;
    void playBrakes(const DriveState& state);
    void playReverseBeep(const DriveState& state);
    void playAward();
    void watchVolumes();
    void playServedVolumes(std::vector<engine::Ref<engine::GameObject>>& volumes,
                           const std::shared_ptr<engine::AudioClip>& chime);
    void playOnce(const std::shared_ptr<engine::AudioClip>& clip);

    engine::Ref<engine::GameObject> vehicle_;
    engine::Ref<engine::AudioSource> effects_;
    engine::Ref<engine::AudioSource> hornSource_;
    engine::Ref<engine::AudioSource> beepSource_;
    uint64_t nextSearch_ = 0;
    bool squealing_ = false;   // a squeal has sounded for this press of the brake
    bool rolling_ = false;     // moved since it last came to rest
    // The active pick-up and drop-off volumes, taken when the vehicle is found; one that goes
    // out has served the vehicle and is let go.
    std::vector<engine::Ref<engine::GameObject>> pickUps_;
    std::vector<engine::Ref<engine::GameObject>> dropOffs_;
    bool awardShown_ = false;
};

} // namespace game
