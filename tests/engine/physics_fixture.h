/*
 * Builds small physics worlds, steps them at a fixed rate and records what touches what. A
 * PhysicsScene installs physics in its World first; its helpers then add ground, boxes and balls,
 * and steps or seconds moves time on. A ContactLog added to an object notes trigger and collision
 * callbacks with the step they came in. makeVehicle puts a car into a scene and returns plain
 * pointers to its parts, so a Vehicle is of use only while that scene lives.
 */
#pragma once
// Scenes built in code for the physics tests.
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Counts the physics callbacks its object receives.
class ContactLog : public Component {
public:
    struct Entry {
        std::string what;
        std::string other;
        uint64_t step;
    };
    std::vector<Entry> entries;
    std::vector<Collision> collisions;
    // May be left empty. It is called after the entry is stored, so it already finds that entry in
    // the log.
    std::function<void(Collider&)> onEnter;

    // The words are "enter", "stay" and "exit" for triggers, "hit" and "part" for collisions;
    // another word counts 0.
    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : entries) n += e.what == what;
        return n;
    }
    void onTriggerEnter(Collider& other) override {
        add("enter", other);
        if (onEnter) onEnter(other);
    }
    void onTriggerStay(Collider& other) override { add("stay", other); }
    void onTriggerExit(Collider& other) override { add("exit", other); }
    void onCollisionEnter(const Collision& c) override {
        add("hit", *c.collider);
        collisions.push_back(c);
    }
    void onCollisionExit(const Collision& c) override { add("part", *c.collider); }

private:
    void add(const std::string& what, Collider& other) {
        entries.push_back({what, other.gameObject().name, world().system<PhysicsWorld>()->stepCount()});
    }
};

struct PhysicsScene {
    World world;
    PhysicsWorld* physics = nullptr;

    PhysicsScene() {
        registerPhysicsComponents(world.registry());
        installPhysics(world);
        physics = world.system<PhysicsWorld>();
    }

    // One physics step per frame.
    void steps(int count) { world.runFrames(count, 0.02f); }
    // 50 steps a second; adding 0.5 rounds to the nearest step, so a product just under 75 for 1.5
    // s still gives 75.
    void seconds(float s) { steps(static_cast<int>(s * 50 + 0.5f)); }

    // A flat square of ground at `height`, `extent` metres across, centred on the origin.
    GameObject& ground(float extent = 200, float height = 0, int resolution = 33) {
        auto field = std::make_shared<Heightfield>();
        field->resize(resolution, {extent, 0, extent});
        for (float& h : field->heights) h = height;
        // The field starts at its corner, so it is shifted by half: 200 metres run from -100 to
        // 100.
        return terrain(field, {-extent / 2, 0, -extent / 2});
    }
    GameObject& terrain(std::shared_ptr<Heightfield> field, Vec3 origin) {
        GameObject& g = world.createObject("ground");
        g.transform().setPosition(origin);
        g.addComponent<TerrainCollider>().heightfield = std::move(field);
        return g;
    }

    GameObject& box(const std::string& name, Vec3 position, Vec3 size, float mass = 0, bool trigger = false) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(position);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        // With mass 0 the box gets no Rigidbody and is a fixed collider, so callers that fetch the
        // body must pass a mass.
        if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
        return o;
    }

    GameObject& ball(const std::string& name, Vec3 position, float radius, float mass) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<SphereCollider>().radius = radius;
        o.addComponent<Rigidbody>().mass = mass;
        return o;
    }
};

// A vehicle: a box body with wheels in pairs along z, the first pair steered.
struct Vehicle {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels; // left, right, left, right... front to back

    void torque(float motor, size_t firstDriven = 2) {
        // Each driven wheel gets the full torque, and the others are set to 0 so that nothing
        // lingers from an earlier call. The default of 2 leaves the first pair undriven.
        for (size_t i = 0; i < wheels.size(); ++i) wheels[i]->motorTorque = i >= firstDriven ? motor : 0;
    }
    void brake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
    void steer(float degrees) {
        wheels[0]->steerAngle = wheels[1]->steerAngle = degrees;
    }
    float forwardSpeed() const { return glm::dot(body->velocity(), root->transform().forward()); }
};

// Needs at least two axles, since the spacing divides by axles - 1.
inline Vehicle makeVehicle(PhysicsScene& scene, Vec3 position, int axles = 2, float mass = 1500, float wheelbase = 2.6f) {
    Vehicle v;
    v.root = &scene.world.createObject("car");
    v.root->transform().setPosition(position);
    v.body = &v.root->addComponent<Rigidbody>();
    v.body->mass = mass;
    v.body->centerOfMass = {0, 0.1f, 0};
    // The shell has no Rigidbody of its own, so its collider joins the root's body.
    GameObject& shell = *scene.world.createObject("shell", v.root);
    auto& box = shell.addComponent<BoxCollider>();
    box.size = {1.8f, 0.6f, wheelbase + 1.6f};
    box.center = {0, 0.6f, 0};
    for (int axle = 0; axle < axles; ++axle) {
        // Evenly spaced from front to back: with wheelbase 2.6, two axles stand at 1.3 and -1.3,
        // three at 1.3, 0 and -1.3.
        float z = wheelbase / 2 - wheelbase * static_cast<float>(axle) / static_cast<float>(axles - 1);
        // Left before right within a pair; steer turns wheels 0 and 1, which are thus the front
        // axle.
        for (float x : {-0.8f, 0.8f}) {
            GameObject& w = *scene.world.createObject("wheel" + std::to_string(v.wheels.size()), v.root);
            w.transform().setLocalPosition({x, 0, z});
            auto& wheel = w.addComponent<WheelCollider>();
            wheel.radius = 0.35f;
            wheel.suspensionDistance = 0.25f;
            v.wheels.push_back(&wheel);
        }
    }
    return v;
}

} // namespace physics_test
