/*
 * Sets up a complete world in the constructor and lets a test drive the truck through it in fixed
 * steps. drive() stores the pedal, steering and hand brake, and run() or runUntil() advances
 * frames, each of which passes the stored input to the controller before stepping the world. The
 * accessors expose the parts and the motion along the truck's own forward axis. The constructor
 * returns after a settling run, so measurements start with the truck resting on its wheels.
 */
#pragma once
// A six-wheeled truck of the upgradable kind, built in code on a wide flat yard, with its lamps,
// emitters and sounds: what a cargo scene gives VehicleController2017 and VehicleAudio2017.
#include "engine/EngineSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameSetup.h"
#include "game/vehicle/VehicleAudio2017.h"
#include "game/vehicle/VehicleController2017.h"
#include "platform/vehicle/VehicleMath.h"
#include "support/TempContent.h"

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace vehicle_test {

using namespace engine;

class TruckYard {
public:
    // Seconds per frame; run(1.5f) comes to 90 frames.
    static constexpr float kFrame = 1.0f / 60;

    // `scene`: the active scene's name, for the garage rule.
    explicit TruckYard(const std::string& scene = "Yard", Vec3 at = {0, 0, -1500})
        : content_({scene}), world_(contentIn(content_, scene)) {
        // Component types are registered and the engine systems installed before the scene loads
        // and before components are added.
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
        EngineConfig config;
        installEngineSystems(world_, config);
        world_.loadSceneNow(scene);

        GameObject& ground = world_.createObject("Ground");
        // With sides of 4000, this corner puts the yard from -2000 to 2000 on both axes. The
        // default start at z = -1500 leaves about 3500 ahead of the truck.
        ground.transform().setPosition({-2000, 0, -2000});
        auto flat = std::make_shared<Heightfield>();
        flat->resize(65, {4000, 0, 4000});
        ground.addComponent<TerrainCollider>().heightfield = flat;

        truck_ = &world_.createObject("Truck");
        truck_->transform().setPosition(at);
        body_ = &truck_->addComponent<Rigidbody>();
        body_->mass = 3000;
        body_->angularDrag = 0.5f;
        auto& shell = truck_->addComponent<BoxCollider>();
        // Centre 1.5 less half the height of 1.8 puts the underside 0.6 above the truck's origin,
        // which leaves the wheels to carry it.
        shell.center = {0, 1.5f, 0};
        shell.size = {2.4f, 1.8f, 7.5f};
        engineSource_ = &truck_->addComponent<AudioSource>();

        controller_ = &truck_->addComponent<game::VehicleController2017>();
        controller_->canControl = true;
        controller_->gearsPower = {1, 1, 1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
        // One front axle and two at the rear. The inner loop goes from negative to positive x, so
        // wheels 0 and 1 are in front, 2 and 3 in the middle, 4 and 5 at the back.
        const float axles[] = {2.8f, -1.4f, -2.8f};
        for (float z : axles)
            for (float x : {-1.05f, 1.05f}) {
                // The list's size before the push serves as the number, giving Wheel0 to Wheel5.
                GameObject& w = child("Wheel" + std::to_string(controller_->Wheel_Colliders.size()), {x, 0, z});
                auto& wheel = w.addComponent<WheelCollider>();
                wheel.center = {0, 0.65f, 0};
                wheel.radius = 0.5f;
                wheel.mass = 60;
                wheel.suspensionDistance = 0.3f;
                wheel.suspensionSpring = {45000, 3500, 0.5f};
                controller_->Wheel_Colliders.push_back(&wheel);
                // Pushed in step with Wheel_Colliders, so the same index in both lists means the
                // same wheel.
                controller_->Wheel_Transforms.push_back(&child("Mesh" + std::to_string(controller_->Wheel_Transforms.size()), {}));
            }
        // Well below the shell's centre at 1.5 and slightly towards the front axle.
        controller_->com = &child("COM", {0, 0.7f, 0.2f});
        for (int i = 0; i < 2; ++i) {
            controller_->brakeLights.push_back(&child("BrakeLamp" + std::to_string(i), {}).addComponent<Light>());
            controller_->reverseLights.push_back(&child("ReverseLamp" + std::to_string(i), {}).addComponent<Light>());
        }
        controller_->smoke = &child("Smoke", {}).addComponent<ParticleSystem>();
        controller_->roadParticle = &child("Dust", {}).addComponent<ParticleSystem>();

        audio_ = &truck_->addComponent<game::VehicleAudio2017>();
        audio_->EngineSound = world_.assets().get<AudioClip>("engine_loop");
        audio_->gearShiftClip = world_.assets().get<AudioClip>("gear_shift");
        // The beeper loops for as long as it plays; the crash sound plays through once.
        audio_->vehicleBackingUp = source("Beeper", "reverse_beep", true);
        audio_->crashSound = source("Crash", "crash", false);
        run(1.5f); // settle on the springs
    }

    World& world() { return world_; }
    GameObject& truck() { return *truck_; }
    Rigidbody& body() { return *body_; }
    game::VehicleController2017& controller() { return *controller_; }
    game::VehicleAudio2017& audio() { return *audio_; }
    AudioSource& engineSource() { return *engineSource_; }
    // The index runs from 0 to 5 in the order the axles were built, and it is not checked.
    WheelCollider& wheel(int i) { return *controller_->Wheel_Colliders[static_cast<size_t>(i)]; }
    // Signed: negative while the truck rolls backwards, and so are kmh() and mph(). Sideways
    // sliding does not count.
    float forwardSpeed() const { return glm::dot(body_->velocity(), truck_->transform().forward()); }
    float kmh() const { return forwardSpeed() * 3.6f; }
    float mph() const { return forwardSpeed() * platform::kMphPerMs; }
    // Position projected on the current forward direction. The difference of two readings is the
    // distance driven only if the heading stayed the same between them.
    float along() const { return glm::dot(truck_->transform().position(), truck_->transform().forward()); }

    // Each frame the driver's pedal, steer and hand brake go in, as InputSystem hands them on.
    void drive(float motor, float steer = 0, bool hand = false) {
        // Nothing moves yet; the values stay in force for all later frames until the next call.
        motor_ = motor;
        steer_ = steer;
        hand_ = hand;
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient that falls a hair short of 90 does
        // not lose a frame.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) frame();
    }
    // Seconds until `done` holds, or a negative value after `limit`.
    template <class Done>
    float runUntil(float limit, Done done) {
        // The condition is tested after each frame, so the shortest success is one frame, about
        // 0.017 s, and cannot be confused with the negative timeout.
        for (int i = 1; i <= static_cast<int>(limit / kFrame); ++i) {
            frame();
            if (done()) return static_cast<float>(i) * kFrame;
        }
        return -1;
    }

private:
    // An empty scene of that name beside the game's own sounds.
    static WorldOptions contentIn(const testsupport::TempContent& content, const std::string& scene) {
        // Runs while world_ is being initialised, so the scene file and the sounds are in place
        // before the world exists.
        content.scene(scene, R"({"objects": []})");
        // This overload throws on failure, for example if the folder already has an entry named
        // sounds.
        std::filesystem::create_directory_symlink(std::filesystem::path(HAULROAD_CONTENT_DIR) / "sounds",
                                                  std::filesystem::path(content.dir()) / "sounds");
        WorldOptions options;
        options.contentDir = content.dir();
        return options;
    }
    void frame() {
        // The input goes in first so that the step that follows already acts on it.
        controller_->Move(motor_, steer_, hand_);
        world_.frame(kFrame);
    }
    GameObject& child(const std::string& name, Vec3 local) {
        GameObject& o = world_.createObject(name);
        // Parented without keeping the world position; the offset set next is relative to the
        // truck.
        o.setParent(truck_, false);
        o.transform().setLocalPosition(local);
        return o;
    }
    Ref<AudioSource> source(const std::string& name, const std::string& clip, bool loop) {
        auto& s = child(name, {}).addComponent<AudioSource>();
        s.clip = world_.assets().get<AudioClip>(clip);
        s.loop = loop;
        return &s;
    }

    // Must stay ahead of world_, whose initialiser writes into this folder.
    testsupport::TempContent content_;
    World world_;
    // These pointers refer to objects in world_ and do not own them.
    GameObject* truck_ = nullptr;
    Rigidbody* body_ = nullptr;
    AudioSource* engineSource_ = nullptr;
    game::VehicleController2017* controller_ = nullptr;
    game::VehicleAudio2017* audio_ = nullptr;
    // The initial values are a released pedal, straight wheels and no hand brake, which is what
    // the constructor's settling run uses.
    float motor_ = 0;
    float steer_ = 0;
    bool hand_ = false;
};

} // namespace vehicle_test
