#pragma once
// Engine internal: the state behind PhysicsWorld, shared by its source files (core, bodies,
// wheels, step, contacts, queries). Nothing outside engine/physics/PhysicsWorld*.cpp includes it.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class TerrainCollider;
class Transform;

namespace physics_detail {

enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };
constexpr int kLayers = 32;
// Bullet keeps contact points up to 2 cm apart; a pair starts touching closer than this.
constexpr float kTouchDistance = 0.002f;

// Where a wheel hangs on its body, kept while its transform stays put.
struct WheelMount {
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{0, 0, 0};
    Vec3 bodyScale{0, 0, 0};
    Vec3 center{0, 0, 0};
    bool valid = false;
    btVector3 mount{0, 0, 0};
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
};

struct BodyRecord;

struct ColliderRecord {
    Collider* collider = nullptr; // null once removed, until its body has been rebuilt
    TerrainCollider* terrain = nullptr;
    BodyRecord* body = nullptr;
    ShapeBuild build;
    bool needsBuild = true;
    bool trigger = false;
    int layer = 0;
    // Static colliders and triggers have an object of their own.
    std::unique_ptr<btCollisionObject> object;
    // Shape pose: in the body object's frame for body parts and body triggers; for static
    // ones `offset` is the shape's place relative to the collider object's world pose.
    btTransform local = btTransform::getIdentity();
    Vec3 offset{0, 0, 0};
    Vec3 placedPosition{0, 0, 0};
    Quat placedRotation{1, 0, 0, 0};
    uint64_t placedStamp = ~0ull; // poseStamp() of the placed pose
    uint64_t terrainRevision = 0;
};

struct BodyRecord {
    // Read for every body each step (the rest only for bodies awake or moved): kept together.
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    Transform* transform = nullptr; // the body object's
    uint64_t stamp = ~0ull;         // poseStamp() of the pose last written to or taken from it
    uint64_t steppedAt = ~0ull;     // the last step that synced it: awake, moved or changed
    bool dirty = true;              // fields or parts to look at even while asleep
    bool inWorld = false;
    bool kinematic = false;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty = std::make_unique<btEmptyShape>();
    std::vector<ColliderRecord*> parts;    // solid colliders, in child order when compound
    std::vector<ColliderRecord*> triggers; // trigger colliders riding on the body
    std::vector<WheelCollider*> wheels;
    bool usesCompound = false;
    bool shapeDirty = true;
    bool massDirty = true;
    // Field values last applied to Bullet.
    float mass = 1;
    float drag = -1;
    float angularDrag = -1;
    float dampingStep = 0;
    bool gravity = true;
    bool freeze = false;
    Vec3 com{0, 0, 0};
    int layer = 0;
    btVector3 inertia{1, 1, 1};
    btTransform comOffset = btTransform::getIdentity();
    btTransform comInverse = btTransform::getIdentity();
    // The pose last written to (or taken from) the transform: a new stamp with the same pose
    // is no move.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
    // Object poses after the last two steps, for interpolation.
    btTransform previousPose = btTransform::getIdentity();
    btTransform currentPose = btTransform::getIdentity();
    // Velocities at the start of step `steppedAt` (a body asleep before a step had none).
    btVector3 velocityBefore{0, 0, 0};
    btVector3 angularBefore{0, 0, 0};
    std::vector<WheelState> wheelStates;
    std::vector<WheelMount> wheelMounts;
    // Mass resting on each wheel, worked out again when a mount, the mass or the centre moves.
    std::vector<float> sprung;
    bool sprungValid = false;
    float sprungForMass = 0;
    Vec3 sprungForCenter{0, 0, 0};

    btTransform objectPose() const { return body->getWorldTransform() * comInverse; }
    bool dynamic() const { return inWorld && !kinematic; }
};

struct JointRecord {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool added = false;
    bool noCollision = true;
    Vec3 anchor{0, 0, 0};
    Vec3 axis{0, 0, 0};
    float breakForce = 0;
    bool warned = false;
    // The joint point in each body's centre-of-mass frame: a trailer hangs on its hitch.
    btVector3 pivotA{0, 0, 0};
    btVector3 pivotB{0, 0, 0};
};

// A pair of colliders, the same whichever comes first. Only compared, never followed.
struct PairKey {
    std::uintptr_t a;
    std::uintptr_t b;
    auto operator<=>(const PairKey&) const = default;
};
inline PairKey keyOf(const Collider* a, const Collider* b) {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

struct ContactPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    const btPersistentManifold* manifold = nullptr;
    PairKey key{};
};

// Pairs of one step: in the order found, and their keys sorted for lookups.
struct PairList {
    std::vector<ContactPair> pairs;
    std::vector<PairKey> keys;
    bool duplicates = false; // several manifolds joined one pair of colliders
    bool sameAsLast = false;  // the very pairs of the step before: nothing started or stopped
    bool contains(const PairKey& k) const { return std::binary_search(keys.begin(), keys.end(), k); }
    void clear() {
        pairs.clear();
        keys.clear();
        duplicates = false;
        sameAsLast = false;
    }
    void seal() {
        keys.clear();
        for (auto& p : pairs) keys.push_back(p.key);
        std::sort(keys.begin(), keys.end());
        duplicates = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
        sameAsLast = false;
    }
    // Bullet keeps its manifolds in a steady order, so most steps find the very pairs of the
    // step before in the same order: then the sorted keys carry over as they are.
    void sealLike(const PairList& last) {
        bool same = pairs.size() == last.pairs.size();
        for (size_t i = 0; same && i < pairs.size(); ++i) same = pairs[i].key == last.pairs[i].key;
        if (!same) return seal();
        keys = last.keys;
        duplicates = last.duplicates;
        sameAsLast = true;
    }
    void remove(const Collider* c) {
        std::erase_if(pairs, [c](const ContactPair& p) { return p.a == c || p.b == c; });
        seal();
    }
    // Whether pairs[index] is the first entry of its pair of colliders.
    bool first(size_t index) const {
        if (!duplicates) return true;
        for (size_t j = 0; j < index; ++j)
            if (pairs[j].key == pairs[index].key) return false;
        return true;
    }
};

struct ObjectInfo {
    bool known = false;
    int layer = 0;
    bool trigger = false;
    const void* owner = nullptr; // the body it moves with
};

ObjectInfo infoOf(const btCollisionObject* o);
// The collider of a contact or ray hit on an object, given the compound child index.
ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex);

// Grows with every write to the transform or to any transform above it: a world pose that may
// have moved. (A change of parent is seen through the hierarchy notice instead.)
uint64_t poseStamp(const Transform& t);
// Whether `layer` is one of the mask's layers (layers outside 0..31 are in none).
inline bool inMask(uint32_t mask, int layer) { return layer >= 0 && layer < kLayers && ((mask >> layer) & 1u); }

// The object's pose and scale in the unscaled frame of `ancestor` (null: the world).
Mat4 matrixRelativeTo(GameObject& object, GameObject* ancestor);
void decompose(const Mat4& m, Vec3& position, Quat& rotation, Vec3& scale);

} // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    // Pairs meet unless their layers are set to ignore each other, they ride on the same body,
    // or neither moves with a body (static against static never meets).
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    // Nearest hit, skipping one body, triggers (unless asked) and layers outside the mask.
    struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
        RayFilter(const btVector3& from, const btVector3& to);
        const void* skipOwner = nullptr;
        uint32_t layerMask = ~0u;
        bool includeTriggers = false;
        ColliderRecord* hitCollider = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
    };

    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB). A
    // cargo level with its load peaks near 100 manifolds and 250 algorithms, a route level at a
    // handful; past the pools Bullet takes more from the heap, so they only need to cover play.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    PhysicsWorld& owner;
    uint32_t ignored[kLayers] = {};
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<ColliderRecord>> retired;
    std::vector<WheelCollider*> wheels;
    std::vector<std::unique_ptr<JointRecord>> joints;
    // Colliders without a body, looked at every step (game code may move them).
    std::vector<ColliderRecord*> statics;
    // Bodies synced this step (awake, moved or changed), in the order of `bodies`; and those
    // whose drawn pose the frames between steps interpolate.
    std::vector<BodyRecord*> stepping;
    std::vector<BodyRecord*> interpolating;
    std::unordered_map<const Collider*, ColliderRecord*> colliderIndex;
    std::unordered_map<const Rigidbody*, BodyRecord*> bodyIndex;
    bool hierarchyDirty = true;
    bool refilter = false;
    bool buildPending = false; // some collider needs its shape built
    Vec3 appliedGravity{0, 0, 0};
    uint64_t steps = 0;
    uint64_t currentStep = 0; // the step under way, or the last one
    double frameTime = 0;
    double lastStepTime = 0;
    float step = 0.02f;

    WheelModel wheelModel;
    // Pairs overlapping (triggers) and touching (solids) after the last step, and this step's.
    PairList triggerPairs, touchingPairs, triggersNow, touchingNow;
    std::vector<PairKey> changed;
    bool reporting = false;
    uint64_t removals = 0;
    uint64_t removalsBeforeReport = ~0ull;

    explicit Impl(PhysicsWorld& o);
    ~Impl();

    bool ignores(int a, int b) const;
    uint32_t maskFor(int layer) const;
    BodyRecord* recordOf(const Rigidbody* rb) const;
    ColliderRecord* recordOf(const Collider* c) const;

    // Registration (PhysicsWorldBodies.cpp).
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& collider);
    // A collider leaving drops out of its pairs without an exit. While callbacks run the lists
    // stay as they are (liveness is checked at each call) and are pruned when they are done.
    void forgetPairs(const Collider* c);
    void removeCollider(Collider& collider);
    // Wheels standing on a collider or body that leaves keep no pointer to it.
    void forgetGround(const Collider* collider, const btRigidBody* body);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    void dropConstraint(JointRecord& j);

    // Sync before the step (PhysicsWorldBodies.cpp).
    // Whether a body needs a look before this step: awake, moved by game code, or changed.
    bool due(const BodyRecord& b) const;
    // Fields that may change without a notice: trigger flag, layer, heightfield.
    void watchCollider(ColliderRecord& c);
    void watchBody(BodyRecord& b);
    void needBuild(ColliderRecord& c);
    // Which body each collider and wheel moves with.
    void resolve();
    void buildCollider(ColliderRecord& c);
    void computeInertia(BodyRecord& b);
    void rebuildShape(BodyRecord& b);
    void applyMass(BodyRecord& b);
    void applyKinematic(BodyRecord& b, bool kinematic);
    void applyGravity(BodyRecord& b);
    void addToWorld(BodyRecord& b, bool placeFromTransform);
    void removeFromWorld(BodyRecord& b);
    void syncBody(BodyRecord& b);
    void syncStatic(ColliderRecord& c);
    void syncJoint(JointRecord& j);
    // Bullet stops updating a pair it no longer collides but keeps its last contacts: drop them.
    void forgetContacts(btCollisionObject& a, btCollisionObject& b);
    void sync();
    // Layers changed: let the broadphase sort every pair again.
    void refilterAll();

    // Wheels (PhysicsWorldWheels.cpp).
    // The wheel's mount point and axes in the body object's frame; recomputed when moved.
    static const WheelMount& mountOf(BodyRecord& b, size_t index);
    void castWheel(BodyRecord& b, const btTransform& pose, size_t index, WheelState& s);
    void simulateWheels(BodyRecord& b);

    // The step and interpolation (PhysicsWorldStep.cpp).
    void placeBodyTriggers();
    void stepWorld(World& world, float dt);
    float interpolationAlpha(double now) const;
    void writePose(BodyRecord& b, float alpha);
    void writePoses(float alpha);
    void beginFrame(World& world);
    // Game code placed the object since our last write (a teleport to a start point): the sync
    // before the next step takes that pose over, so the interpolated one must not overwrite it.
    static bool movedByGame(BodyRecord& b);
    void checkJoints(World& world);

    // Contact pairs and their callbacks (PhysicsWorldContacts.cpp).
    // Whether a collider is still registered; while no callback has removed one, all are.
    bool live(const Collider* c) const;
    // The objects told about a collider's contacts: its own and its body's.
    template <class F>
    void tell(World& world, Collider& self, Collider& other, const char* what, F&& call);
    btVector3 velocityAt(const Collider& c, const btVector3& point) const;
    Collision describe(const ContactPair& pair, bool forA) const;
    void report(World& world);
    void gatherPairs();
    void reportTriggers(World& world);
    // Most steps nothing starts or stops touching: only the differences are looked at.
    void reportCollisions(World& world);
    // This step's pairs become the last step's, less those a callback took away.
    void keepLive(PairList& now, PairList& last);

    // Queries (PhysicsWorldQueries.cpp).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, int layerMask, bool includeTriggers);
};

} // namespace engine
