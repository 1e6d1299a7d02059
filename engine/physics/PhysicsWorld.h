#pragma once
#include "engine/core/MathTypes.h"
#include "engine/core/System.h"

#include <cstdint>
#include <memory>

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class GameObject;
class Joint;
class Rigidbody;
class WheelCollider;
class World;

// Layer 2 is left out of line tests by default, as "ignore ray casts".
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = -1;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // null for static colliders
    GameObject* gameObject() const;
};

// The physics scene: Bullet stepped once per fixed step. Each step, in order: bodies, colliders
// and joints added or changed since the last step are (re)built; kinematic bodies, and bodies
// whose transform game code moved, take their pose from the transform; wheels cast their rays
// and push their bodies; Bullet steps; dynamic bodies write their pose to their transforms;
// then trigger enter/stay/exit and collision enter/exit go to the components of both objects
// (the collider's object and, when different, its rigid body's object).
//
// Resting bodies cost little: a body asleep is looked at only when game code moves it (its
// transform's change count tells) or something wakes it; its changed fields apply then.
//
// Triggers and collisions are reported per pair of colliders, once per step, to the enabled
// components of each collider's object and, when the collider belongs to a body on another
// object, of that body's object. A collider that is disabled, deactivated or destroyed drops
// out of its pairs silently (no exit call). Trigger volumes meet every body, kinematic ones
// included, and static colliders when the volume rides on a body; two static colliders never
// meet. Solid pairs collide (and report) when at least one side is a dynamic body. A body
// asleep in a volume keeps its pair: it stays, it does not leave and come back.
class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity{0, -9.81f, 0};

    // Layers 0..31. Ignored pairs neither collide nor trigger.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;

    // Nearest hit along a ray from `origin` (direction need not be unit length).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 int layerMask = kDefaultRaycastLayers, bool includeTriggers = false);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                 int layerMask = kDefaultRaycastLayers, bool includeTriggers = false);
    // Nearest hit on the segment between two points.
    bool linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);
    bool linecast(const Vec3& from, const Vec3& to, int layerMask = kDefaultRaycastLayers);

    // Physics steps run so far.
    uint64_t stepCount() const;
    // The Bullet world, for engine code and benchmarks.
    btDiscreteDynamicsWorld& bulletWorld();

    // System hooks.
    void beginFrame(World& world) override;
    void physicsStep(World& world, float step) override;

    // Engine internal: components register while enabled.
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addWheel(WheelCollider& wheel);
    void removeWheel(WheelCollider& wheel);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    // Something moved between bodies (a parent change, a refresh): re-sort colliders.
    void hierarchyChanged();
    // A body's fields changed and should reach Bullet now rather than at the next step.
    void bodyChanged(Rigidbody& body);
    void colliderChanged(Collider& collider);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same tests on a world's physics; false when no physics is installed.
bool raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             int layerMask = kDefaultRaycastLayers, bool includeTriggers = false);
bool linecast(World& world, const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);
bool linecast(World& world, const Vec3& from, const Vec3& to, int layerMask = kDefaultRaycastLayers);

} // namespace engine
