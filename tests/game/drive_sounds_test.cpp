// The sounds of driving, heard through the silent audio device's record of what it played: the
// real play scenes, the real physics and the real audio system, without an output device.
#include "app/Game.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/route/GamePlay.h"
#include "game/sound/BusAudio.h"
#include "game/sound/DriveSounds.h"
#include "game/menus/saved_state.h"
#include "game/vehicle/VehicleAudio2017.h"
#include "game/vehicle/VehicleController2017.h"
#include "platform/car/CarController.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>

using namespace engine;

namespace {

// A play scene with its vehicle: the route scene's chosen bus, or the cargo scene's truck.
class DrivenBus {
public:
    // Loads the scene and lets three frames pass before looking the vehicle up by tag, so sounds
    // made while the scene starts are already in the device's record when a test begins. The
    // checks are EXPECT and not ASSERT because ASSERT returns from its function, which a
    // constructor does not permit. The vehicle accessors below dereference bus_, so they need a
    // scene that holds the tag.
    explicit DrivenBus(int truck = 1, const char* scene = "truckgame 1", const char* vehicleTag = "bus", int level = 1) {
        world_ = testsupport::routeGameWorld(truck, level);
        EXPECT_TRUE(world_->loadSceneNow(scene));
        world_->runFrames(3);
        bus_ = world_->findWithTag(vehicleTag);
        EXPECT_NE(bus_, nullptr);
    }

    World& world() { return *world_; }
    GameObject& bus() { return *bus_; }
    platform::CarController& car() { return *bus_->getComponent<platform::CarController>(); }
    Rigidbody& body() { return *bus_->getComponent<Rigidbody>(); }
    AudioDevice& device() { return world_->system<AudioSystem>()->device(); }
    // Counts 60 frames to the second and drops a leftover fraction: 0.5 gives 30 frames, 0.2 gives
    // 12.
    void run(float seconds) { world_->runFrames(static_cast<int>(seconds * 60)); }

    // Times the clip was played (as a voice's clip or a one-shot) since the last forget().
    int played(const std::string& clipName) {
        // An unknown clip adds nothing and the result is 0, so a misspelt name shows up only where
        // a test expects at least one play.
        const auto clip = world_->assets().get<AudioClip>(clipName);
        int count = 0;
        for (const auto& sound : device().playedSounds()) count += clip && sound.clip == clip->id;
        return count;
    }
    void forget() { device().clearPlayedSounds(); }

    // The extra frame after the release lets the game see the key up before the caller checks
    // anything.
    void hold(Key key, float seconds) {
        world_->system<Input>()->injectKey(key, true);
        run(seconds);
        world_->system<Input>()->injectKey(key, false);
        world_->runFrames(1);
    }
    // Presses through the touch path at the button's centre on screen, with the same finger number
    // for both phases so that they form one touch. A missing button ends this helper alone; the
    // calling test carries on, marked as failed.
    void pressAndRelease(const std::string& buttonPath, float heldSeconds) {
        GameObject* button = world_->find(buttonPath);
        ASSERT_NE(button, nullptr) << buttonPath;
        const Vec2 at = world_->system<UiSystem>()->screenCenter(*button);
        world_->system<Input>()->injectTouch(1, TouchPhase::Began, at);
        run(heldSeconds);
        world_->system<Input>()->injectTouch(1, TouchPhase::Ended, at);
        world_->runFrames(2);
    }

    // Searches the direct children of the first level, so the test must run level 1. When the tag
    // is absent the test is marked failed and the bus is returned, since a reference has to refer
    // to something.
    GameObject& levelVolume(const std::string& tag) {
        for (GameObject* child : world_->find("Levels/L1")->children())
            if (child->tag == tag) return *child;
        ADD_FAILURE() << "no " << tag;
        return *bus_;
    }

private:
    std::unique_ptr<World> world_;
    GameObject* bus_ = nullptr;
};

// The count of one covers the whole time since the world was made, as nothing is forgotten first:
// the loop must start once and keep running, not start again as the bus speeds up.
TEST(BusSounds, TheEngineRunsOnEveryBusAndItsPitchRisesWithTheSpeed) {
    for (int truck = 1; truck <= 3; ++truck) {
        SCOPED_TRACE(truck);
        DrivenBus drive(truck);
        auto* engineAudio = drive.bus().getComponent<game::BusAudio>();
        ASSERT_NE(engineAudio, nullptr);
        EXPECT_EQ(drive.played("engine_loop"), 1);
        ASSERT_TRUE(engineAudio->audioSource->isPlaying());
        // Copied before the key goes down, because the source's pitch changes while driving.
        const float idlePitch = engineAudio->audioSource->pitch;
        drive.hold(Key::UpArrow, 4);
        EXPECT_GT(drive.car().speedKmh(), 15);
        EXPECT_GT(engineAudio->audioSource->pitch, idlePitch + 0.2f);
        EXPECT_TRUE(engineAudio->audioSource->isPlaying());
    }
}

// The rows fit three quarters for the share of top speed plus one quarter for the throttle.
// Standing at full throttle gives 0.25, and 35 of 70 without throttle gives 0.75 * 0.5 = 0.375.
// Reversing counts like driving forward, and twice the top speed stays at 1.
TEST(BusSounds, BusRevsFollowSpeedAndThrottleWithinZeroToOne) {
    struct Case { float kmh, top, throttle, revs; };
    const Case cases[] = {{0, 70, 0, 0}, {0, 70, 1, 0.25f}, {35, 70, 0, 0.375f}, {-35, 70, 0, 0.375f}, {140, 70, 1, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(game::BusAudio::busRevs(c.kmh, c.top, c.throttle), c.revs) << c.kmh;
}

// One long press of the brake runs through all stages, 7.5 seconds in total: the squeal at speed,
// the hiss at rest, then the reverse beeper. The counts add up from the single forget() after the
// run-up, so each expected 1 also says that no later stage repeated an earlier sound.
TEST(BusSounds, HardBrakingSquealsThenTheAirBrakeHissesAtRestAndReverseBeeps) {
    DrivenBus drive;
    drive.hold(Key::UpArrow, 8);
    ASSERT_GT(drive.car().forwardSpeed(), 5);
    drive.forget();
    drive.world().system<Input>()->injectKey(Key::DownArrow, true);
    drive.run(0.5f);
    EXPECT_EQ(drive.played("brake"), 1) << "one squeal per press";
    EXPECT_EQ(drive.played("air_brake"), 0) << "still rolling";
    drive.run(4);
    EXPECT_EQ(drive.played("air_brake"), 1);
    // Held on at a standstill, the brake engages reverse: the beeper sounds until it ends.
    drive.run(3);
    ASSERT_TRUE(drive.car().reversing());
    EXPECT_EQ(drive.played("reverse_beep"), 1);
    drive.world().system<Input>()->injectKey(Key::DownArrow, false);
    // Driving forward is what ends reverse here; the brake key is let go first so that the two
    // keys do not compete.
    drive.hold(Key::UpArrow, 3);
    EXPECT_FALSE(drive.car().reversing());
    // The device's record tells that the beeper started, not whether it has stopped, so the
    // looping sources themselves are asked.
    int beeping = 0;
    for (AudioSource* source : drive.world().find("Drive Sounds")->getComponents<AudioSource>()) beeping += source->loop && source->isPlaying();
    EXPECT_EQ(beeping, 0);
    EXPECT_EQ(drive.played("brake"), 1) << "no squeal in reverse or from a standstill";
}

// The short push must leave the bus slower than 4, where the braking test needs more than 5. The
// record is cleared before coasting, so the counts cover the slowing down and the stop.
TEST(BusSounds, GentleDrivingNeitherSquealsNorHisses) {
    DrivenBus drive;
    drive.hold(Key::UpArrow, 0.6f);
    ASSERT_LT(drive.car().forwardSpeed(), 4);
    drive.forget();
    drive.run(12); // coasts to a stop without the brake
    EXPECT_EQ(drive.played("brake"), 0);
    EXPECT_EQ(drive.played("air_brake"), 0);
}

TEST(BusSounds, TheHornButtonAndTheHKeySoundTheHornWhileHeld) {
    DrivenBus drive;
    // Both ways to sound the horn go through the same checks on one bus. The functions refer to
    // the bus by reference, so they must not outlive it.
    const std::function<void()> presses[] = {[&] { drive.pressAndRelease("Drive Sounds/Horn Canvas/Horn", 0.2f); },
                                             [&] { drive.hold(Key::H, 0.2f); }};
    for (const auto& press : presses) {
        drive.forget();
        press();
        EXPECT_EQ(drive.played("horn"), 1);
        // Asks all sources on the object, so another sound left running there would fail the test
        // too.
        for (AudioSource* source : drive.world().find("Drive Sounds")->getComponents<AudioSource>())
            EXPECT_FALSE(source->isPlaying()) << "stops when let go";
    }
}

// A new scene for each speed keeps the first collision from influencing the second.
TEST(BusSounds, AHardImpactCrashesAndAGentleOneDoesNot) {
    struct Case { float speed; int crashes; };
    for (const Case c : {Case{3, 0}, Case{14, 1}}) {
        SCOPED_TRACE(c.speed);
        DrivenBus drive;
        GameObject& wall = drive.world().createObject("Wall");
        // The box is 4 high and centred 1 above the bus position, so it reaches from 1 below to 3
        // above it. It is placed from the bus's own forward direction, but it is not turned to
        // face the bus.
        wall.transform().setPosition(drive.bus().transform().position() + drive.bus().transform().forward() * 9.0f +
                                     Vec3(0, 1, 0));
        wall.addComponent<BoxCollider>().size = {8, 4, 1};
        drive.forget();
        // Sets the speed directly instead of driving up to it, so the approach starts at a known
        // value. The record is cleared just before, which leaves out sounds from the start of the
        // scene.
        drive.body().setVelocity(drive.bus().transform().forward() * c.speed);
        drive.run(3);
        EXPECT_EQ(drive.played("crash"), c.crashes);
    }
}

// There is no forget() here on purpose: the setup of the level is the very part that must stay
// silent, and its sounds are in the record from loading onwards.
TEST(BusSounds, SettingUpAnyLevelChimesNothing) {
    for (int level : {1, 5, 12}) {
        SCOPED_TRACE(level);
        DrivenBus drive(1, "truckgame 1", "bus", level);
        drive.run(2);
        for (const char* chime : {"cargo_drop", "delivery", "award"}) EXPECT_EQ(drive.played(chime), 0) << chime;
    }
}

// Brings the level's trigger volumes to the standing bus instead of driving to them. The order
// matters: drop-off without luggage, pick-up, loading time, delivery, then the finish panel.
// Nothing is forgotten after the start, so each 1 at the end means once over the whole sequence.
TEST(BusSounds, PickUpDeliveryAndAwardEachChimeOnce) {
    DrivenBus drive;
    GameObject& pickUp = drive.levelVolume("pickluggage");
    GameObject& dropOff = drive.levelVolume("dropluggage");
    const Vec3 at = drive.bus().transform().position();
    // A drop-off before the luggage is aboard delivers nothing.
    dropOff.transform().setPosition(at);
    drive.forget();
    drive.run(0.2f);
    EXPECT_EQ(drive.played("delivery"), 0);
    // Moves the drop-off 100 below, out of reach, before the pick-up. The delivery later then
    // comes from the volume meeting the bus anew, with the luggage aboard.
    dropOff.transform().setPosition(at + Vec3(0, -100, 0));
    drive.run(0.2f);

    pickUp.transform().setPosition(at);
    drive.run(0.2f);
    ASSERT_TRUE(drive.bus().getComponent<game::GamePlay>()->picked);
    EXPECT_EQ(drive.played("cargo_drop"), 1);
    drive.run(2.5f); // the luggage is loaded
    // Reads the position again, since the bus may have shifted while the luggage was loaded.
    dropOff.transform().setPosition(drive.bus().transform().position());
    drive.run(0.2f);
    EXPECT_EQ(drive.played("delivery"), 1);
    EXPECT_EQ(drive.played("award"), 0) << "not before the panel shows";
    drive.run(3);
    ASSERT_TRUE(drive.world().find("Canvas/LevelComplete")->activeSelf());
    EXPECT_EQ(drive.played("award"), 1);
}

// The cargo trucks bring their own engine and beeper; the scene adds the brakes.
TEST(CargoDriveSounds, TheTruckEngineRunsAndBrakingFromSpeedSquealsThenHisses) {
    DrivenBus drive(1, "MainLevel", "Player");
    auto* engineAudio = drive.bus().getComponent<game::VehicleAudio2017>();
    ASSERT_NE(engineAudio, nullptr);
    // At least one start is asked for, not exactly one as on the buses.
    EXPECT_GE(drive.played("engine_loop"), 1);
    EXPECT_TRUE(engineAudio->audioSource->isPlaying());
    auto& truck = *drive.bus().getComponent<game::VehicleController2017>();
    const float idlePitch = engineAudio->audioSource->pitch;
    drive.hold(Key::UpArrow, 5);
    ASSERT_GT(truck.localVel.z, 5);
    EXPECT_GT(engineAudio->audioSource->pitch, idlePitch);
    drive.forget();
    drive.world().system<Input>()->injectKey(Key::DownArrow, true);
    drive.run(0.3f);
    EXPECT_EQ(drive.played("brake"), 1);
    // Brakes in half-second slices until the truck is down to 0.3 in either direction, for at most
    // 10 seconds. The key is let go after that, and two more frames give the hiss time to be
    // recorded.
    for (int i = 0; i < 20 && std::abs(truck.localVel.z) > 0.3f; ++i) drive.run(0.5f);
    drive.world().system<Input>()->injectKey(Key::DownArrow, false);
    drive.world().runFrames(2);
    EXPECT_EQ(drive.played("air_brake"), 1);
}

// The ambience follows its setting in both play scenes.
TEST(PlaySceneSounds, AmbiencePlaysOnlyWhereTheSettingAllowsIt) {
    struct Case { int truck; const char* scene; const char* tag; };
    for (const Case c : {Case{1, "truckgame 1", "bus"}, Case{1, "MainLevel", "Player"}})
        for (bool allowed : {true, false}) {
            SCOPED_TRACE(std::string(c.scene) + (allowed ? " allowed" : " not allowed"));
            auto world = testsupport::routeGameWorld(c.truck, 1);
            // The setting is stored before the scene loads, so the scene starts with it already in
            // place.
            game::saved_state::setFlag(world->prefs(), game::saved_state::kAmbientSound, allowed);
            ASSERT_TRUE(world->loadSceneNow(c.scene));
            world->runFrames(3);
            const auto clip = world->assets().get<AudioClip>("ambient");
            int played = 0;
            for (const auto& sound : world->system<AudioSystem>()->device().playedSounds()) played += sound.clip == clip->id;
            EXPECT_EQ(played > 0, allowed);
        }
}

} // namespace
