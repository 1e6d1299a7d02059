/*
 * Forms the outer layer of the physics: public calls are passed to Impl, and the code here decides
 * which objects may meet. Bullet objects carry a user index and pointer that lead back to a body
 * or collider record, and the pair filter reads layers and owners through them. Change notices set
 * flags that the next sync acts on, except that a kinematic switch on a body already in the world
 * is applied at once.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

#include <string>

namespace engine {

namespace physics_detail {

// The user index tells which record type the pointer holds, so it is checked before the cast.
ObjectInfo infoOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) {
        auto* r = static_cast<BodyRecord*>(o->getUserPointer());
        return {true, r->rb->gameObject().layer, false, r};
    }
    if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<ColliderRecord*>(o->getUserPointer());
        // The collider pointer is null once its component was removed; the layer last seen then
        // stands in.
        return {true, c->collider ? c->collider->gameObject().layer : c->layer, c->trigger, c->body};
    }
    return {};
}

ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* r = static_cast<BodyRecord*>(o->getUserPointer());
    if (r->parts.empty()) return nullptr;
    // Without a compound the single part is the whole shape and the child index has no meaning. In
    // a compound, rebuildShape adds the children in the order of parts, so the index picks the
    // matching record.
    if (!r->usesCompound) return r->parts.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(r->parts.size())) return nullptr;
    return r->parts[childIndex];
}

} // namespace physics_detail

bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    ObjectInfo a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    ObjectInfo b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a.known || !b.known)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    if (impl->ignores(a.layer, b.layer)) return false;
    // Owners decide the rest: two static colliders have none and are left out, and a trigger
    // riding on a body has the same owner as the body's solid parts, so they do not meet.
    if (!a.owner && !b.owner) return false;
    return a.owner != b.owner;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    filter.impl = this;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // gravity is declared before impl_ in the owner, so it already holds its default value here.
    dynamics.setGravity(toBt(owner.gravity));
    appliedGravity = owner.gravity;
    // Only objects that move get their bounds updated: Bullet's own steps update the awake
    // ones, the sync those that game code places (static colliders included).
    dynamics.setForceUpdateAllAabbs(false);
}

// Constraints leave Bullet first because they refer to the bodies. Clearing body_ keeps a
// Rigidbody that outlives the physics from reaching a freed Bullet body.
PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j->added) dynamics.removeConstraint(j->constraint.get());
    for (auto& b : bodies) {
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        b->rb->body_ = nullptr;
    }
    for (auto& c : colliders)
        if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
}

bool PhysicsWorld::Impl::ignores(int a, int b) const {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return false;
    // Bit b of row a: with layers 3 and 5 ignored, row 3 holds 1 << 5 = 32, and shifting by 5
    // brings that bit down to 0.
    return (ignored[a] >> b) & 1u;
}

uint32_t PhysicsWorld::Impl::maskFor(int layer) const { return layer >= 0 && layer < kLayers ? ~ignored[layer] : ~0u; }

BodyRecord* PhysicsWorld::Impl::recordOf(const Rigidbody* rb) const {
    auto it = bodyIndex.find(rb);
    return it == bodyIndex.end() ? nullptr : it->second;
}

ColliderRecord* PhysicsWorld::Impl::recordOf(const Collider* c) const {
    auto it = colliderIndex.find(c);
    return it == colliderIndex.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) {
        Log::error("ignoreLayerCollision: layers lie in 0..31, got " + std::to_string(layerA) + " and " + std::to_string(layerB));
        return;
    }
    // Both rows are written to keep the matrix symmetric, since ignores() reads one of them. For
    // equal layers both references name the same row.
    uint32_t& a = impl_->ignored[layerA];
    uint32_t& b = impl_->ignored[layerB];
    if (ignore) {
        a |= 1u << layerB;
        b |= 1u << layerA;
    } else {
        a &= ~(1u << layerB);
        b &= ~(1u << layerA);
    }
    // Pairs that Bullet already holds passed the old matrix; the next sync drops them and looks
    // for pairs anew.
    impl_->refilter = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int layerA, int layerB) const { return impl_->ignores(layerA, layerB); }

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
    // The resolve asked for here hands the wheel to its body; a wheel gets no collider record.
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
    if (!record) return;
    record->dirty = true;
    // A body not yet in the world needs no switch here, because syncBody reads isKinematic when it
    // adds the body.
    if (record->inWorld && body.isKinematic != record->kinematic) impl_->applyKinematic(*record, body.isKinematic);
}
void PhysicsWorld::colliderChanged(Collider& collider) {
    if (ColliderRecord* r = impl_->recordOf(&collider)) impl_->needBuild(*r);
    impl_->hierarchyDirty = true;
}

} // namespace engine
