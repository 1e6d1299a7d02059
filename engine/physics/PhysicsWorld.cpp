#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelModel.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <cstdint>
#include <unordered_map>

namespace engine {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

namespace {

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
    uint64_t terrainRevision = 0;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty = std::make_unique<btEmptyShape>();
    std::vector<ColliderRecord*> parts;    // solid colliders, in child order when compound
    std::vector<ColliderRecord*> triggers; // trigger colliders riding on the body
    std::vector<WheelCollider*> wheels;
    bool usesCompound = false;
    bool shapeDirty = true;
    bool inWorld = false;
    bool massDirty = true;
    // Field values last applied to Bullet.
    float mass = 1;
    float drag = -1;
    float angularDrag = -1;
    float dampingStep = 0;
    bool kinematic = false;
    bool gravity = true;
    bool freeze = false;
    Vec3 com{0, 0, 0};
    int layer = 0;
    btVector3 inertia{1, 1, 1};
    btTransform comOffset = btTransform::getIdentity();
    btTransform comInverse = btTransform::getIdentity();
    // The pose last written to (or taken from) the transform, to spot moves by game code.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
    // Object poses after the last two steps, for interpolation.
    btTransform previousPose = btTransform::getIdentity();
    btTransform currentPose = btTransform::getIdentity();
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
};

// A pair of colliders, the same whichever comes first. Only compared, never followed.
struct PairKey {
    std::uintptr_t a;
    std::uintptr_t b;
    auto operator<=>(const PairKey&) const = default;
};
PairKey keyOf(const Collider* a, const Collider* b) {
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
    bool contains(const PairKey& k) const { return std::binary_search(keys.begin(), keys.end(), k); }
    void clear() {
        pairs.clear();
        keys.clear();
        duplicates = false;
    }
    void seal() {
        keys.clear();
        for (auto& p : pairs) keys.push_back(p.key);
        std::sort(keys.begin(), keys.end());
        duplicates = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    }
    // Bullet keeps its manifolds in a steady order, so most steps find the very pairs of the
    // step before in the same order: then the sorted keys carry over as they are.
    void sealLike(const PairList& last) {
        bool same = pairs.size() == last.pairs.size();
        for (size_t i = 0; same && i < pairs.size(); ++i) same = pairs[i].key == last.pairs[i].key;
        if (!same) return seal();
        keys = last.keys;
        duplicates = last.duplicates;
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

// Keys in `a` that `b` lacks; both sorted.
void difference(const std::vector<PairKey>& a, const std::vector<PairKey>& b, std::vector<PairKey>& out) {
    out.clear();
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
}

float dampingFor(float drag, float step) {
    // Bullet damps by (1 - d)^dt per step; this d makes that 1 / (1 + drag * dt).
    if (drag <= 0 || step <= 0) return 0;
    return 1.0f - std::pow(1.0f + drag * step, -1.0f / step);
}

Mat4 localMatrix(const Transform& t) {
    return glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1), t.localScale());
}

// The object's pose and scale in the unscaled frame of `ancestor` (null: the world).
Mat4 matrixRelativeTo(GameObject& object, GameObject* ancestor) {
    Mat4 m(1);
    GameObject* o = &object;
    for (; o && o != ancestor; o = o->parent()) m = localMatrix(o->transform()) * m;
    if (ancestor) m = glm::scale(Mat4(1), ancestor->transform().lossyScale()) * m;
    return m;
}

void decompose(const Mat4& m, Vec3& position, Quat& rotation, Vec3& scale) {
    position = Vec3(m[3]);
    Vec3 axes[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    for (int i = 0; i < 3; ++i) {
        scale[i] = glm::length(axes[i]);
        axes[i] = scale[i] > 1e-9f ? axes[i] / scale[i] : Vec3(i == 0, i == 1, i == 2);
    }
    rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
}

bool isIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(t.getRotation().w()) - 1) < 1e-7f;
}

btTransform lerpPose(const btTransform& a, const btTransform& b, float alpha) {
    btTransform out;
    out.setOrigin(a.getOrigin().lerp(b.getOrigin(), alpha));
    out.setRotation(a.getRotation().slerp(b.getRotation(), alpha));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

struct ObjectInfo {
    bool known = false;
    int layer = 0;
    bool trigger = false;
    const void* owner = nullptr; // the body it moves with
};

ObjectInfo infoOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) {
        auto* r = static_cast<BodyRecord*>(o->getUserPointer());
        return {true, r->layer, false, r};
    }
    if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<ColliderRecord*>(o->getUserPointer());
        return {true, c->layer, c->trigger, c->body};
    }
    return {};
}

// The collider of a contact or ray hit on an object, given the compound child index.
ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* r = static_cast<BodyRecord*>(o->getUserPointer());
    if (r->parts.empty()) return nullptr;
    if (!r->usesCompound) return r->parts.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(r->parts.size())) return nullptr;
    return r->parts[childIndex];
}

} // namespace

struct PhysicsWorld::Impl {
    // Pairs meet unless their layers are set to ignore each other, they ride on the same body,
    // or neither moves with a body (static against static never meets).
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            ObjectInfo a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            ObjectInfo b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            if (!a.known || !b.known)
                return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
            if (impl->ignores(a.layer, b.layer)) return false;
            if (!a.owner && !b.owner) return false;
            return a.owner != b.owner;
        }
    };

    // Nearest hit, skipping one body, triggers (unless asked) and layers outside the mask.
    struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
        RayFilter(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
            // The default convex ray cast loses precision on very large shapes (a 4 km ground box
            // is missed outright); the GJK cast stays exact at any size.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        const void* skipOwner = nullptr;
        uint32_t layerMask = ~0u;
        bool includeTriggers = false;
        ColliderRecord* hitCollider = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            ObjectInfo info = infoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!info.known) return ClosestRayResultCallback::needsCollision(proxy);
            if (skipOwner && info.owner == skipOwner) return false;
            return includeTriggers || !info.trigger;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* c = colliderOf(r.m_collisionObject, child);
            if (!c || !c->collider || !(layerMask & (1u << c->layer))) return m_closestHitFraction;
            hitCollider = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    btDefaultCollisionConfiguration config;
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
    std::unordered_map<const Collider*, ColliderRecord*> colliderIndex;
    std::unordered_map<const Rigidbody*, BodyRecord*> bodyIndex;
    bool hierarchyDirty = true;
    bool refilter = false;
    Vec3 appliedGravity{0, 0, 0};
    uint64_t steps = 0;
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

    explicit Impl(PhysicsWorld& o) : owner(o) {
        filter.impl = this;
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        dynamics.setGravity(toBt(owner.gravity));
        appliedGravity = owner.gravity;
    }

    ~Impl() {
        for (auto& j : joints)
            if (j->added) dynamics.removeConstraint(j->constraint.get());
        for (auto& b : bodies) {
            if (b->inWorld) dynamics.removeRigidBody(b->body.get());
            b->rb->body_ = nullptr;
        }
        for (auto& c : colliders)
            if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
    }

    bool ignores(int a, int b) const {
        if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return false;
        return (ignored[a] >> b) & 1u;
    }
    uint32_t maskFor(int layer) const { return layer >= 0 && layer < kLayers ? ~ignored[layer] : ~0u; }

    BodyRecord* recordOf(const Rigidbody* rb) const {
        auto it = bodyIndex.find(rb);
        return it == bodyIndex.end() ? nullptr : it->second;
    }
    ColliderRecord* recordOf(const Collider* c) const {
        auto it = colliderIndex.find(c);
        return it == colliderIndex.end() ? nullptr : it->second;
    }

    // ------------------------------------------------------------------ registration

    void addBody(Rigidbody& rb) {
        auto record = std::make_unique<BodyRecord>();
        record->rb = &rb;
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, record->empty.get(), btVector3(1, 1, 1));
        record->body = std::make_unique<btRigidBody>(info);
        record->body->setUserPointer(record.get());
        record->body->setUserIndex(kBodyObject);
        record->body->setWorldTransform(toBt(rb.transform().position(), rb.transform().rotation()));
        record->body->setLinearVelocity(toBt(rb.pendingVelocity_));
        record->body->setAngularVelocity(toBt(rb.pendingAngularVelocity_));
        rb.body_ = record->body.get();
        rb.appliedCenterOfMass_ = Vec3(0);
        bodyIndex[&rb] = record.get();
        bodies.push_back(std::move(record));
        hierarchyDirty = true;
    }

    void removeBody(Rigidbody& rb) {
        BodyRecord* record = recordOf(&rb);
        if (!record) return;
        for (auto& j : joints)
            if (j->a == record || j->b == record) dropConstraint(*j);
        if (record->inWorld) dynamics.removeRigidBody(record->body.get());
        for (auto& c : colliders)
            if (c->body == record) {
                c->body = nullptr;
                c->needsBuild = true;
                if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
                c->object.reset();
            }
        for (auto& c : retired)
            if (c->body == record) c->body = nullptr;
        rb.pendingVelocity_ = toVec(record->body->getLinearVelocity());
        rb.body_ = nullptr;
        bodyIndex.erase(&rb);
        std::erase_if(bodies, [&](auto& b) { return b.get() == record; });
        hierarchyDirty = true;
    }

    void addCollider(Collider& collider) {
        if (recordOf(&collider)) return;
        auto record = std::make_unique<ColliderRecord>();
        record->collider = &collider;
        record->terrain = dynamic_cast<TerrainCollider*>(&collider);
        record->trigger = collider.isTrigger;
        record->layer = collider.gameObject().layer;
        colliderIndex[&collider] = record.get();
        colliders.push_back(std::move(record));
        hierarchyDirty = true;
    }

    // A collider leaving drops out of its pairs without an exit. While callbacks run the lists
    // stay as they are (liveness is checked at each call) and are pruned when they are done.
    void forgetPairs(const Collider* c) {
        if (reporting) return;
        triggerPairs.remove(c);
        touchingPairs.remove(c);
    }

    void removeCollider(Collider& collider) {
        ColliderRecord* record = recordOf(&collider);
        if (!record) return;
        ++removals;
        colliderIndex.erase(&collider);
        forgetPairs(&collider);
        if (record->object && record->object->getBroadphaseHandle()) dynamics.removeCollisionObject(record->object.get());
        record->object.reset();
        record->collider = nullptr;
        record->terrain = nullptr;
        auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& c) { return c.get() == record; });
        // A body part's shape stays in the body's compound until the body is rebuilt.
        if (record->body && !record->trigger) {
            record->body->shapeDirty = true;
            retired.push_back(std::move(*it));
        }
        colliders.erase(it);
        hierarchyDirty = true;
    }

    void addJoint(Joint& joint) {
        auto record = std::make_unique<JointRecord>();
        record->joint = &joint;
        joints.push_back(std::move(record));
    }

    void removeJoint(Joint& joint) {
        auto it = std::find_if(joints.begin(), joints.end(), [&](auto& j) { return j->joint == &joint; });
        if (it == joints.end()) return;
        dropConstraint(**it);
        joints.erase(it);
    }

    void dropConstraint(JointRecord& j) {
        if (j.added) dynamics.removeConstraint(j.constraint.get());
        j.added = false;
        j.constraint.reset();
        j.a = j.b = nullptr;
    }

    // ------------------------------------------------------------------ sync before the step

    void watchColliders() {
        for (auto& c : colliders) {
            Collider& collider = *c->collider;
            if (collider.isTrigger != c->trigger) {
                c->needsBuild = true;
                hierarchyDirty = true;
            }
            int layer = collider.gameObject().layer;
            if (layer != c->layer) {
                c->layer = layer;
                refilter = true;
            }
            if (c->terrain && c->terrain->heightfield && c->terrain->heightfield->revision != c->terrainRevision) c->needsBuild = true;
        }
        for (auto& b : bodies) {
            int layer = b->rb->gameObject().layer;
            if (layer != b->layer) {
                b->layer = layer;
                refilter = true;
            }
        }
    }

    // Which body each collider and wheel moves with.
    void resolve() {
        hierarchyDirty = false;
        std::vector<std::vector<ColliderRecord*>> parts(bodies.size()), triggers(bodies.size());
        std::unordered_map<const BodyRecord*, size_t> slot;
        for (size_t i = 0; i < bodies.size(); ++i) slot[bodies[i].get()] = i;
        for (auto& c : colliders) {
            BodyRecord* body = recordOf(c->collider->attachedRigidbody());
            bool trigger = c->collider->isTrigger;
            if (body != c->body || trigger != c->trigger) {
                if (c->body && !c->trigger) c->body->shapeDirty = true;
                if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
                c->object.reset();
                c->needsBuild = true;
                c->body = body;
                c->trigger = trigger;
            }
            if (body) (trigger ? triggers : parts)[slot[body]].push_back(c.get());
        }
        for (size_t i = 0; i < bodies.size(); ++i) {
            BodyRecord& b = *bodies[i];
            if (parts[i] != b.parts) b.shapeDirty = true;
            b.parts = std::move(parts[i]);
            b.triggers = std::move(triggers[i]);
            b.wheels.clear();
        }
        for (WheelCollider* w : wheels)
            if (BodyRecord* body = recordOf(w->attachedRigidbody())) body->wheels.push_back(w);
        for (auto& b : bodies) {
            b->wheelStates.resize(b->wheels.size());
            b->wheelMounts.assign(b->wheels.size(), WheelMount{});
            b->sprungValid = false;
            if (b->inWorld && !b->kinematic) b->body->forceActivationState(b->wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        }
    }

    void buildCollider(ColliderRecord& c) {
        c.needsBuild = false;
        if (c.object && c.object->getBroadphaseHandle()) dynamics.removeCollisionObject(c.object.get());
        c.object.reset();
        GameObject& go = c.collider->gameObject();
        GameObject* bodyObject = c.body ? &c.body->rb->gameObject() : nullptr;
        Vec3 position, scale;
        Quat rotation;
        decompose(matrixRelativeTo(go, bodyObject), position, rotation, scale);
        c.build = c.collider->buildShape(scale);
        if (c.terrain && c.terrain->heightfield) c.terrainRevision = c.terrain->heightfield->revision;
        c.offset = c.build.offset;
        c.local = toBt(position + rotation * c.build.offset, rotation);
        if (c.body && !c.trigger) {
            c.body->shapeDirty = true;
            return;
        }
        if (!c.build.shape) return;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(c.build.shape.get());
        object->setUserPointer(&c);
        object->setUserIndex(kColliderObject);
        int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (c.body) {
            object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            object->setWorldTransform(c.body->objectPose() * c.local);
            object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            object->setWorldTransform(c.local);
            object->setActivationState(ISLAND_SLEEPING);
            c.placedPosition = go.transform().position();
            c.placedRotation = go.transform().rotation();
        }
        dynamics.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        c.object = std::move(object);
    }

    void computeInertia(BodyRecord& b) {
        btCollisionShape* shape = b.body->getCollisionShape();
        if (shape == b.empty.get()) {
            float i = 0.4f * b.mass * 0.25f; // a half-metre ball stands in for a shapeless body
            b.inertia = btVector3(i, i, i);
        } else {
            shape->calculateLocalInertia(b.mass, b.inertia);
        }
    }

    void rebuildShape(BodyRecord& b) {
        b.shapeDirty = false;
        bool wasInWorld = b.inWorld;
        if (wasInWorld) removeFromWorld(b);
        std::erase_if(b.parts, [](ColliderRecord* c) { return !c->build.shape; });
        b.com = b.rb->centerOfMass;
        b.comOffset = btTransform(btQuaternion::getIdentity(), toBt(b.com));
        b.comInverse = b.comOffset.inverse();
        b.rb->appliedCenterOfMass_ = b.com;
        b.compound.reset();
        b.usesCompound = false;
        btCollisionShape* shape = b.empty.get();
        if (b.parts.size() == 1 && isIdentity(b.parts[0]->local) && glm::length(b.com) < 1e-9f) {
            shape = b.parts[0]->build.shape.get();
        } else if (!b.parts.empty()) {
            b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8, static_cast<int>(b.parts.size()));
            for (ColliderRecord* part : b.parts) b.compound->addChildShape(b.comInverse * part->local, part->build.shape.get());
            b.usesCompound = true;
            shape = b.compound.get();
        }
        b.body->setCollisionShape(shape);
        b.massDirty = true;
        if (wasInWorld) addToWorld(b, false);
    }

    void applyMass(BodyRecord& b) {
        b.massDirty = false;
        b.mass = std::max(b.rb->mass, 1e-4f);
        computeInertia(b);
        if (!b.kinematic) {
            b.body->setMassProps(b.mass, b.inertia);
            b.body->updateInertiaTensor();
        }
    }

    void applyKinematic(BodyRecord& b, bool kinematic) {
        b.kinematic = kinematic;
        btRigidBody& body = *b.body;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        if (kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(b.mass, b.inertia);
            body.updateInertiaTensor();
            body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            body.activate(true);
        }
        applyGravity(b);
    }

    void applyGravity(BodyRecord& b) {
        b.gravity = b.rb->useGravity;
        btRigidBody& body = *b.body;
        if (b.gravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.gravity && !b.kinematic ? toBt(owner.gravity) : btVector3(0, 0, 0));
    }

    void addToWorld(BodyRecord& b, bool placeFromTransform) {
        btRigidBody& body = *b.body;
        if (placeFromTransform) {
            Transform& t = b.rb->transform();
            b.writtenPosition = t.position();
            b.writtenRotation = t.rotation();
            b.currentPose = b.previousPose = toBt(b.writtenPosition, b.writtenRotation);
            body.setWorldTransform(b.currentPose * b.comOffset);
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
        // Always enter Bullet as a dynamic body, so that it can leave the kinematic state later.
        bool kinematic = b.kinematic;
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        body.setMassProps(b.mass, b.inertia);
        body.updateInertiaTensor();
        dynamics.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        b.kinematic = false;
        if (kinematic) {
            applyKinematic(b, true);
        } else {
            body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            applyGravity(b);
        }
    }

    void removeFromWorld(BodyRecord& b) {
        if (!b.inWorld) return;
        dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    void syncBody(BodyRecord& b) {
        Rigidbody& rb = *b.rb;
        if (b.shapeDirty || rb.centerOfMass != b.com) rebuildShape(b);
        if (b.massDirty || std::max(rb.mass, 1e-4f) != b.mass) applyMass(b);
        if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || b.dampingStep != step) {
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            b.dampingStep = step;
            b.body->setDamping(dampingFor(b.drag, step), dampingFor(b.angularDrag, step));
        }
        if (rb.freezeRotation != b.freeze) {
            b.freeze = rb.freezeRotation;
            b.body->setAngularFactor(b.freeze ? 0.0f : 1.0f);
        }
        if (!b.inWorld) {
            b.kinematic = rb.isKinematic;
            addToWorld(b, true);
            return;
        }
        if (rb.isKinematic != b.kinematic) applyKinematic(b, rb.isKinematic);
        if (rb.useGravity != b.gravity) applyGravity(b);
        Transform& t = rb.transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == b.writtenPosition && q == b.writtenRotation) return;
        // Game code moved the transform: a kinematic body follows (Bullet derives its velocity
        // from the move), a dynamic one is placed there keeping its velocity.
        b.writtenPosition = p;
        b.writtenRotation = q;
        b.currentPose = b.previousPose = toBt(p, q);
        b.body->setWorldTransform(b.currentPose * b.comOffset);
        if (!b.kinematic) {
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            b.body->activate(true);
        }
    }

    void syncStatic(ColliderRecord& c) {
        Transform& t = c.collider->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == c.placedPosition && q == c.placedRotation) return;
        c.placedPosition = p;
        c.placedRotation = q;
        c.object->setWorldTransform(toBt(p + q * c.offset, q));
        dynamics.updateSingleAabb(c.object.get());
    }

    void syncJoint(JointRecord& j) {
        Joint& joint = *j.joint;
        BodyRecord* a = recordOf(joint.getComponent<Rigidbody>());
        Rigidbody* other = joint.connectedBody.get();
        BodyRecord* b = recordOf(other);
        if (!a && !j.warned) {
            j.warned = true;
            Log::error("joint on '" + joint.gameObject().path() + "' needs a rigid body on its object");
        }
        if (!a || !a->inWorld || (other && (!b || !b->inWorld)) || a == b) {
            if (j.constraint) dropConstraint(j);
            return;
        }
        // Bullet breaks a constraint on one impulse for all its rows: the lower limit decides.
        float breakForce = std::min(joint.breakForce, joint.breakTorque);
        bool same = j.constraint && j.a == a && j.b == b && j.anchor == joint.anchor && j.axis == joint.axis && j.breakForce == breakForce;
        if (same) {
            if (joint.enableCollision == j.noCollision) {
                // Bullet fixes the collision switch when a constraint is added: add it again.
                dynamics.removeConstraint(j.constraint.get());
                j.noCollision = !joint.enableCollision;
                dynamics.addConstraint(j.constraint.get(), j.noCollision);
                if (j.noCollision && b) forgetContacts(*a->body, *b->body);
            }
            return;
        }
        dropConstraint(j);
        j.a = a;
        j.b = b;
        j.anchor = joint.anchor;
        j.axis = joint.axis;
        j.breakForce = breakForce;
        Vec3 axis = glm::length(joint.axis) > 1e-6f ? glm::normalize(joint.axis) : Vec3(1, 0, 0);
        Vec3 pivot = joint.anchor * a->rb->transform().lossyScale();
        btTransform inObject(shortestArcQuat(btVector3(1, 0, 0), toBt(axis)), toBt(pivot));
        if (glm::dot(axis, Vec3(1, 0, 0)) < -0.9999f) inObject.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_PI));
        btTransform frameA = a->comInverse * inObject;
        btTransform frameB = b ? b->body->getWorldTransform().inverse() * a->body->getWorldTransform() * frameA
                               : a->body->getWorldTransform() * frameA;
        j.constraint = joint.makeConstraint(*a->body, b ? b->body.get() : nullptr, frameA, frameB);
        if (std::isfinite(breakForce)) j.constraint->setBreakingImpulseThreshold(breakForce * step);
        j.noCollision = !joint.enableCollision;
        dynamics.addConstraint(j.constraint.get(), j.noCollision);
        j.added = true;
    }

    // Bullet stops updating a pair it no longer collides but keeps its last contacts: drop them.
    void forgetContacts(btCollisionObject& a, btCollisionObject& b) {
        btBroadphasePair* pair = dynamics.getPairCache()->findPair(a.getBroadphaseHandle(), b.getBroadphaseHandle());
        if (!pair || !pair->m_algorithm) return;
        btManifoldArray manifolds;
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }

    void sync() {
        if (owner.gravity != appliedGravity) {
            appliedGravity = owner.gravity;
            dynamics.setGravity(toBt(owner.gravity));
            for (auto& b : bodies)
                if (b->inWorld) applyGravity(*b);
        }
        watchColliders();
        if (hierarchyDirty) resolve();
        for (auto& c : colliders)
            if (c->needsBuild) buildCollider(*c);
        for (auto& b : bodies) syncBody(*b);
        retired.clear();
        if (refilter) refilterAll();
        for (auto& c : colliders)
            if (c->object && !c->body) syncStatic(*c);
        for (auto& j : joints) syncJoint(*j);
    }

    // Layers changed: let the broadphase sort every pair again.
    void refilterAll() {
        refilter = false;
        btOverlappingPairCache* cache = dynamics.getPairCache();
        for (auto& b : bodies)
            if (b->inWorld) cache->cleanProxyFromPairs(b->body->getBroadphaseHandle(), &dispatcher);
        for (auto& c : colliders)
            if (c->object) cache->cleanProxyFromPairs(c->object->getBroadphaseHandle(), &dispatcher);
        // Re-inserting the proxies finds the pairs the filter now allows.
        auto reinsert = [&](btCollisionObject* o) {
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            btVector3 lo, hi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
            broadphase.destroyProxy(proxy, &dispatcher);
            o->setBroadphaseHandle(broadphase.createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o,
                                                          btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, &dispatcher));
        };
        for (auto& b : bodies)
            if (b->inWorld) reinsert(b->body.get());
        for (auto& c : colliders)
            if (c->object) reinsert(c->object.get());
    }

    // ------------------------------------------------------------------ the step

    void placeBodyTriggers() {
        for (auto& b : bodies) {
            if (!b->inWorld || b->triggers.empty()) continue;
            btTransform pose = b->objectPose();
            for (ColliderRecord* c : b->triggers)
                if (c->object) c->object->setWorldTransform(pose * c->local);
        }
    }

    // The wheel's mount point and axes in the body object's frame; recomputed when moved.
    static const WheelMount& mountOf(BodyRecord& b, size_t index) {
        WheelCollider& w = *b.wheels[index];
        WheelMount& m = b.wheelMounts[index];
        GameObject& bodyObject = b.rb->gameObject();
        const Transform& t = w.transform();
        bool direct = w.gameObject().parent() == &bodyObject && !bodyObject.parent();
        if (direct && m.valid && m.localPosition == t.localPosition() && m.localRotation == t.localRotation() &&
            m.localScale == t.localScale() && m.bodyScale == bodyObject.transform().localScale() && m.center == w.center)
            return m;
        b.sprungValid = false;
        Mat4 matrix = matrixRelativeTo(w.gameObject(), &bodyObject);
        Vec3 unused, scale;
        Quat rotation;
        decompose(matrix, unused, rotation, scale);
        m.mount = toBt(Vec3(matrix * Vec4(w.center, 1)));
        m.basis = btMatrix3x3(toBt(rotation));
        m.valid = direct;
        m.localPosition = t.localPosition();
        m.localRotation = t.localRotation();
        m.localScale = t.localScale();
        m.bodyScale = bodyObject.transform().localScale();
        m.center = w.center;
        return m;
    }

    void castWheel(BodyRecord& b, const btTransform& pose, size_t index, WheelState& s) {
        WheelCollider& w = *b.wheels[index];
        const WheelMount& m = mountOf(b, index);
        s.mount = pose * m.mount;
        btMatrix3x3 basis = pose.getBasis() * m.basis;
        s.up = basis.getColumn(1).normalized();
        float steer = btRadians(w.steerAngle);
        // Yaw by the steer angle about the wheel's up: +z turns towards +x.
        s.steerForward = (basis * btVector3(std::sin(steer), 0, std::cos(steer))).normalized();
        float reach = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 0.01f);
        btVector3 to = s.mount - s.up * reach;
        RayFilter ray(s.mount, to);
        ray.skipOwner = &b;
        ray.layerMask = maskFor(w.gameObject().layer);
        dynamics.rayTest(s.mount, to, ray);
        s.grounded = ray.hasHit() && ray.hitCollider;
        if (!s.grounded) {
            s.ground = nullptr;
            s.groundCollider = nullptr;
            return;
        }
        s.distance = ray.m_closestHitFraction * reach;
        s.point = ray.m_hitPointWorld;
        s.normal = ray.m_hitNormalWorld.normalized();
        s.groundCollider = ray.hitCollider->collider;
        s.ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
        if (s.ground && (s.ground->isStaticOrKinematicObject() || s.ground->getInvMass() == 0)) s.groundMoving = false;
        else s.groundMoving = s.ground != nullptr;
    }

    void simulateWheels(BodyRecord& b) {
        if (b.wheels.empty() || !b.inWorld) return;
        btTransform pose = b.objectPose();
        for (size_t i = 0; i < b.wheels.size(); ++i) castWheel(b, pose, i, b.wheelStates[i]);
        if (!b.sprungValid || b.sprungForMass != b.mass || b.sprungForCenter != b.com) {
            std::vector<btVector3> mounts;
            for (const WheelMount& m : b.wheelMounts) mounts.push_back(m.mount - toBt(b.com));
            WheelModel::sprungMasses(mounts, b.mass, b.sprung);
            b.sprungValid = true;
            b.sprungForMass = b.mass;
            b.sprungForCenter = b.com;
        }
        WheelBodyParams params;
        params.sprung = &b.sprung;
        params.step = step;
        params.mass = b.mass;
        params.kinematic = b.kinematic;
        params.gravity = b.body->getGravity();
        wheelModel.solve(*b.body, b.wheels, b.wheelStates, params);
    }

    void stepWorld(World& world, float dt) {
        step = dt;
        sync();
        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            b->velocityBefore = b->body->getLinearVelocity();
            b->angularBefore = b->body->getAngularVelocity();
        }
        placeBodyTriggers();
        for (auto& b : bodies) simulateWheels(*b);
        dynamics.stepSimulation(dt, 0, dt);
        ++steps;
        lastStepTime = world.time().time();
        checkJoints(world);
        writePoses(interpolationAlpha(lastStepTime));
        report(world);
    }

    float interpolationAlpha(double now) const {
        double remaining = frameTime - now;
        return static_cast<float>(std::clamp(remaining / step, 0.0, 1.0));
    }

    void writePose(BodyRecord& b, float alpha) {
        btTransform pose = b.rb->interpolate ? lerpPose(b.previousPose, b.currentPose, alpha) : b.currentPose;
        Transform& t = b.rb->transform();
        t.setPosition(toVec(pose.getOrigin()));
        t.setRotation(toQuat(pose.getRotation()));
        // Read back: a parent's transform may round the pose.
        b.writtenPosition = t.position();
        b.writtenRotation = t.rotation();
    }

    void writePoses(float alpha) {
        for (auto& b : bodies) {
            if (!b->dynamic()) continue;
            if (!b->body->isActive()) {
                // Asleep: nothing moved, unless an interpolated pose still trails behind.
                if (!(b->previousPose == b->currentPose)) {
                    b->previousPose = b->currentPose;
                    writePose(*b, 1);
                }
                continue;
            }
            b->previousPose = b->currentPose;
            b->currentPose = b->objectPose();
            writePose(*b, alpha);
        }
    }

    void beginFrame(World& world) {
        frameTime = world.time().time();
        float alpha = interpolationAlpha(lastStepTime);
        for (auto& b : bodies)
            if (b->dynamic() && b->rb->interpolate && !movedByGame(*b)) writePose(*b, alpha);
    }

    // Game code placed the object since our last write (a teleport to a start point): the sync
    // before the next step takes that pose over, so the interpolated one must not overwrite it.
    static bool movedByGame(BodyRecord& b) {
        Transform& t = b.rb->transform();
        return t.position() != b.writtenPosition || t.rotation() != b.writtenRotation;
    }

    void checkJoints(World& world) {
        for (auto& j : joints) {
            if (!j->added || j->constraint->isEnabled()) continue;
            Joint& joint = *j->joint;
            dropConstraint(*j);
            joint.broken_ = true;
            Log::info("joint on '" + joint.gameObject().path() + "' broke");
            world.destroy(joint);
        }
    }

    // ------------------------------------------------------------------ callbacks

    // Whether a collider is still registered; while no callback has removed one, all are.
    bool live(const Collider* c) const { return c && (removals == removalsBeforeReport || colliderIndex.count(c)); }

    // The objects told about a collider's contacts: its own and its body's.
    template <class F>
    void tell(World& world, Collider& self, Collider& other, const char* what, F&& call) {
        GameObject* targets[2] = {&self.gameObject(), nullptr};
        if (ColliderRecord* r = recordOf(&self); r && r->body && &r->body->rb->gameObject() != targets[0])
            targets[1] = &r->body->rb->gameObject();
        for (GameObject* target : targets) {
            if (!target) continue;
            auto components = target->components();
            for (auto& c : components) {
                if (!live(&self) || !live(&other)) return;
                if (c->isDestroyed() || !c->enabled() || !target->activeInHierarchy()) continue;
                world.safeCall(*c, what, [&] { call(*c); });
            }
        }
    }

    btVector3 velocityAt(const Collider& c, const btVector3& point) const {
        ColliderRecord* r = recordOf(&c);
        if (!r || !r->body || !r->body->inWorld) return btVector3(0, 0, 0);
        BodyRecord& b = *r->body;
        btVector3 rel = point - b.body->getCenterOfMassPosition();
        return b.velocityBefore + b.angularBefore.cross(rel);
    }

    Collision describe(const ContactPair& pair, bool forA) const {
        Collider& self = forA ? *pair.a : *pair.b;
        Collider& other = forA ? *pair.b : *pair.a;
        Collision collision;
        collision.collider = &other;
        collision.gameObject = &other.gameObject();
        ColliderRecord* r = recordOf(&other);
        collision.rigidbody = r && r->body ? r->body->rb : nullptr;
        if (!pair.manifold) return collision;
        const btPersistentManifold& m = *pair.manifold;
        // Pairs are gathered with `a` on the manifold's body 0.
        bool selfIsBody0 = forA;
        btVector3 impulse(0, 0, 0), relative(0, 0, 0);
        for (int i = 0; i < m.getNumContacts(); ++i) {
            const btManifoldPoint& p = m.getContactPoint(i);
            // Bullet's normal points from body 1 to body 0.
            btVector3 normal = selfIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
            btVector3 at = selfIsBody0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
            collision.contacts.push_back({toVec(at), toVec(normal), p.getDistance(), &self, &other});
            impulse += normal * p.getAppliedImpulse();
            if (i == 0) relative = velocityAt(other, at) - velocityAt(self, at);
        }
        collision.impulse = toVec(impulse);
        collision.relativeVelocity = toVec(relative);
        return collision;
    }

    void report(World& world) {
        gatherPairs();
        reporting = true;
        removalsBeforeReport = removals;
        reportTriggers(world);
        reportCollisions(world);
        reporting = false;
        removalsBeforeReport = ~0ull; // outside the report, look every collider up
    }

    void gatherPairs() {
        triggersNow.clear();
        touchingNow.clear();
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            const btManifoldPoint& first = m->getContactPoint(0);
            ColliderRecord* c0 = colliderOf(m->getBody0(), first.m_index0);
            ColliderRecord* c1 = colliderOf(m->getBody1(), first.m_index1);
            if (!c0 || !c1 || !c0->collider || !c1->collider) continue;
            float nearest = 1e30f;
            for (int p = 0; p < points; ++p) nearest = std::min(nearest, m->getContactPoint(p).getDistance());
            PairKey key = keyOf(c0->collider, c1->collider);
            if (c0->trigger || c1->trigger) {
                if (nearest < 0) triggersNow.pairs.push_back({c0->collider, c1->collider, m, key});
                continue;
            }
            bool moving0 = c0->body && c0->body->dynamic(), moving1 = c1->body && c1->body->dynamic();
            if (!moving0 && !moving1) continue; // kinematic or static pairs never collide
            if (nearest > kTouchDistance && !touchingPairs.contains(key)) continue;
            touchingNow.pairs.push_back({c0->collider, c1->collider, m, key});
        }
        triggersNow.sealLike(triggerPairs);
        touchingNow.sealLike(touchingPairs);
    }

    void reportTriggers(World& world) {
        for (size_t i = 0; i < triggersNow.pairs.size(); ++i) {
            ContactPair p = triggersNow.pairs[i];
            if (!live(p.a) || !live(p.b) || !triggersNow.first(i)) continue;
            if (triggerPairs.contains(p.key)) {
                tell(world, *p.a, *p.b, "onTriggerStay", [&](Component& c) { c.onTriggerStay(*p.b); });
                tell(world, *p.b, *p.a, "onTriggerStay", [&](Component& c) { c.onTriggerStay(*p.a); });
            } else {
                tell(world, *p.a, *p.b, "onTriggerEnter", [&](Component& c) { c.onTriggerEnter(*p.b); });
                tell(world, *p.b, *p.a, "onTriggerEnter", [&](Component& c) { c.onTriggerEnter(*p.a); });
            }
        }
        difference(triggerPairs.keys, triggersNow.keys, changed);
        if (!changed.empty())
            for (const ContactPair& p : triggerPairs.pairs) {
                if (!std::binary_search(changed.begin(), changed.end(), p.key) || !live(p.a) || !live(p.b)) continue;
                tell(world, *p.a, *p.b, "onTriggerExit", [&](Component& c) { c.onTriggerExit(*p.b); });
                tell(world, *p.b, *p.a, "onTriggerExit", [&](Component& c) { c.onTriggerExit(*p.a); });
            }
        keepLive(triggersNow, triggerPairs);
    }

    // Most steps nothing starts or stops touching: only the differences are looked at.
    void reportCollisions(World& world) {
        difference(touchingNow.keys, touchingPairs.keys, changed);
        if (!changed.empty()) {
            // Read every contact before any callback runs: a callback may take a body out of
            // Bullet, and its contacts with it.
            struct Enter {
                ContactPair pair;
                Collision forA, forB;
            };
            std::vector<Enter> enters;
            for (size_t i = 0; i < touchingNow.pairs.size(); ++i) {
                const ContactPair& p = touchingNow.pairs[i];
                if (std::binary_search(changed.begin(), changed.end(), p.key) && touchingNow.first(i))
                    enters.push_back({p, describe(p, true), describe(p, false)});
            }
            for (Enter& e : enters) {
                ContactPair& p = e.pair;
                if (!live(p.a) || !live(p.b)) continue;
                tell(world, *p.a, *p.b, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(e.forA); });
                tell(world, *p.b, *p.a, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(e.forB); });
            }
        }
        difference(touchingPairs.keys, touchingNow.keys, changed);
        if (!changed.empty())
            for (ContactPair p : touchingPairs.pairs) {
                if (!std::binary_search(changed.begin(), changed.end(), p.key) || !live(p.a) || !live(p.b)) continue;
                p.manifold = nullptr;
                Collision forA = describe(p, true), forB = describe(p, false);
                tell(world, *p.a, *p.b, "onCollisionExit", [&](Component& c) { c.onCollisionExit(forA); });
                tell(world, *p.b, *p.a, "onCollisionExit", [&](Component& c) { c.onCollisionExit(forB); });
            }
        keepLive(touchingNow, touchingPairs);
    }

    // This step's pairs become the last step's, less those a callback took away.
    void keepLive(PairList& now, PairList& last) {
        std::swap(now, last);
        bool allLive = true;
        for (auto& p : last.pairs) {
            allLive = allLive && live(p.a) && live(p.b);
            p.manifold = nullptr;
        }
        if (!allLive) {
            std::erase_if(last.pairs, [&](const ContactPair& p) { return !live(p.a) || !live(p.b); });
            last.seal();
        }
    }

    // ------------------------------------------------------------------ queries

    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, int layerMask, bool includeTriggers) {
        float length = glm::length(direction);
        if (length < 1e-9f || !(maxDistance > 0)) return false;
        float reach = std::min(maxDistance, 1e7f);
        btVector3 from = toBt(origin), to = toBt(origin + direction / length * reach);
        RayFilter ray(from, to);
        ray.layerMask = static_cast<uint32_t>(layerMask);
        ray.includeTriggers = includeTriggers;
        dynamics.rayTest(from, to, ray);
        if (!ray.hasHit() || !ray.hitCollider) return false;
        if (hit) {
            hit->point = toVec(ray.m_hitPointWorld);
            hit->normal = toVec(ray.m_hitNormalWorld.normalized());
            hit->distance = ray.m_closestHitFraction * reach;
            hit->collider = ray.hitCollider->collider;
            hit->rigidbody = ray.hitCollider->body ? ray.hitCollider->body->rb : nullptr;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) {
        Log::error("ignoreLayerCollision: layers lie in 0..31, got " + std::to_string(layerA) + " and " + std::to_string(layerB));
        return;
    }
    uint32_t& a = impl_->ignored[layerA];
    uint32_t& b = impl_->ignored[layerB];
    if (ignore) {
        a |= 1u << layerB;
        b |= 1u << layerA;
    } else {
        a &= ~(1u << layerB);
        b &= ~(1u << layerA);
    }
    impl_->refilter = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int layerA, int layerB) const { return impl_->ignores(layerA, layerB); }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                           bool includeTriggers) {
    return impl_->raycast(origin, direction, maxDistance, &hit, layerMask, includeTriggers);
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, bool includeTriggers) {
    return impl_->raycast(origin, direction, maxDistance, nullptr, layerMask, includeTriggers);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask) {
    return impl_->raycast(from, to - from, glm::length(to - from), &hit, layerMask, false);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, int layerMask) {
    return impl_->raycast(from, to - from, glm::length(to - from), nullptr, layerMask, false);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return impl_->dynamics; }

void PhysicsWorld::beginFrame(World& world) { impl_->beginFrame(world); }
void PhysicsWorld::physicsStep(World& world, float step) { impl_->stepWorld(world, step); }

void PhysicsWorld::addBody(Rigidbody& body) { impl_->addBody(body); }
void PhysicsWorld::removeBody(Rigidbody& body) { impl_->removeBody(body); }
void PhysicsWorld::addCollider(Collider& collider) { impl_->addCollider(collider); }
void PhysicsWorld::removeCollider(Collider& collider) { impl_->removeCollider(collider); }
void PhysicsWorld::addWheel(WheelCollider& wheel) {
    impl_->wheels.push_back(&wheel);
    impl_->hierarchyDirty = true;
}
void PhysicsWorld::removeWheel(WheelCollider& wheel) {
    std::erase(impl_->wheels, &wheel);
    for (auto& b : impl_->bodies) std::erase(b->wheels, &wheel);
    impl_->hierarchyDirty = true;
}
void PhysicsWorld::addJoint(Joint& joint) { impl_->addJoint(joint); }
void PhysicsWorld::removeJoint(Joint& joint) { impl_->removeJoint(joint); }
void PhysicsWorld::hierarchyChanged() { impl_->hierarchyDirty = true; }
void PhysicsWorld::bodyChanged(Rigidbody& body) {
    BodyRecord* record = impl_->recordOf(&body);
    if (record && record->inWorld && body.isKinematic != record->kinematic) impl_->applyKinematic(*record, body.isKinematic);
}
void PhysicsWorld::colliderChanged(Collider& collider) {
    if (ColliderRecord* r = impl_->recordOf(&collider)) r->needsBuild = true;
    impl_->hierarchyDirty = true;
}

bool raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
             bool includeTriggers) {
    auto* physics = world.system<PhysicsWorld>();
    return physics && physics->raycast(origin, direction, maxDistance, hit, layerMask, includeTriggers);
}

bool linecast(World& world, const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask) {
    auto* physics = world.system<PhysicsWorld>();
    return physics && physics->linecast(from, to, hit, layerMask);
}

bool linecast(World& world, const Vec3& from, const Vec3& to, int layerMask) {
    auto* physics = world.system<PhysicsWorld>();
    return physics && physics->linecast(from, to, layerMask);
}

} // namespace engine
