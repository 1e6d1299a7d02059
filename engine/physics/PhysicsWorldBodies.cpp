/*
 * Keeps Bullet's bodies, collision objects and constraints in line with the components. Adding and
 * removing maintains records and sets flags; sync turns the flags into work in a fixed order: look
 * for changes, sort colliders to their bodies, build shapes, update bodies, then refresh pair
 * filters, static poses and joints. The order matters because later stages use earlier results: a
 * compound needs its parts' shapes, and a joint needs its bodies in the world. Summed transform
 * change counts tell whether a pose has to be compared at all.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

float dampingFor(float drag, float step) {
    // Bullet damps by (1 - d)^dt per step; this d makes that 1 / (1 + drag * dt).
    if (drag <= 0 || step <= 0) return 0;
    // With drag 1 and a step of 0.02, d = 1 - 1.02^-50, about 0.63, and (1 - d)^0.02 gives back 1
    // / 1.02.
    return 1.0f - std::pow(1.0f + drag * step, -1.0f / step);
}

Mat4 localMatrix(const Transform& t) {
    return glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1), t.localScale());
}

bool isIdentity(const btTransform& t) {
    // q and -q are the same rotation, hence the inner abs on w. The limits let through shifts
    // below 1e-6 and turns below roughly 0.0009 radians.
    return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(t.getRotation().w()) - 1) < 1e-7f;
}

} // namespace

namespace physics_detail {

// Multiplies the local matrices from the object up to, but not including, the ancestor. The
// ancestor's world scale is then applied on top, because a Bullet body carries no scale: a child
// at x = 2 under a body scaled by 3 ends up at x = 6. With a null ancestor the walk reaches the
// root and gives the world matrix.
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
        // An axis scaled to nothing has no direction left; the matching unit axis stands in and
        // avoids a division by zero.
        axes[i] = scale[i] > 1e-9f ? axes[i] / scale[i] : Vec3(i == 0, i == 1, i == 2);
    }
    rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
}

// Adds up the change counts from the object to the root, so a write to an ancestor shows as well.
// After a parent change the sum runs over other transforms and cannot be compared with an old one,
// which is why resolve resets the stored stamps.
uint64_t poseStamp(const Transform& t) {
    uint64_t stamp = t.changeCount();
    for (const GameObject* p = t.gameObject().parent(); p; p = p->parent()) stamp += p->transform().changeCount();
    return stamp;
}

} // namespace physics_detail

// The Bullet body is created at once, so velocities can be held by it, but it stays out of the
// dynamics world until syncBody adds it.
void PhysicsWorld::Impl::addBody(Rigidbody& rb) {
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    record->transform = &rb.transform();
    // Mass, inertia and shape are placeholders here: addToWorld sets the record's mass and
    // inertia, and rebuildShape replaces the empty shape.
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

// Clears what refers to the record before freeing it. Constraints go first, while both of their
// Bullet bodies still exist. The body's colliders stay registered but lose their link and
// collision object, and the resolve asked for at the end finds them another body or makes them
// static.
void PhysicsWorld::Impl::removeBody(Rigidbody& rb) {
    BodyRecord* record = recordOf(&rb);
    if (!record) return;
    for (auto& j : joints)
        if (j->a == record || j->b == record) dropConstraint(*j);
    if (record->inWorld) dynamics.removeRigidBody(record->body.get());
    forgetGround(nullptr, record->body.get());
    for (auto& c : colliders)
        if (c->body == record) {
            c->body = nullptr;
            needBuild(*c);
            if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
            c->object.reset();
        }
    for (auto& c : retired)
        if (c->body == record) c->body = nullptr;
    // Kept in the component, from where addBody gives it to the next Bullet body.
    rb.pendingVelocity_ = toVec(record->body->getLinearVelocity());
    rb.body_ = nullptr;
    bodyIndex.erase(&rb);
    std::erase(stepping, record);
    std::erase(interpolating, record);
    std::erase_if(bodies, [&](auto& b) { return b.get() == record; });
    hierarchyDirty = true;
}

void PhysicsWorld::Impl::addCollider(Collider& collider) {
    if (recordOf(&collider)) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->terrain = dynamic_cast<TerrainCollider*>(&collider);
    record->trigger = collider.isTrigger;
    record->layer = collider.gameObject().layer;
    colliderIndex[&collider] = record.get();
    needBuild(*record);
    colliders.push_back(std::move(record));
    hierarchyDirty = true;
}

void PhysicsWorld::Impl::forgetPairs(const Collider* c) {
    if (reporting) return;
    triggerPairs.remove(c);
    touchingPairs.remove(c);
}

// Makes wheels let go of a collider or body that is about to disappear, so their ground pointers
// do not outlive it. A null argument matches nothing, so callers pass just the one they are
// removing.
void PhysicsWorld::Impl::forgetGround(const Collider* collider, const btRigidBody* body) {
    if (collider)
        for (WheelCollider* w : wheels) WheelModel::forgetGround(*w, *collider);
    for (auto& b : bodies)
        for (WheelState& s : b->wheelStates)
            if ((collider && s.groundCollider == collider) || (body && s.ground == body)) {
                s.grounded = false;
                s.ground = nullptr;
                s.groundCollider = nullptr;
            }
}

void PhysicsWorld::Impl::removeCollider(Collider& collider) {
    ColliderRecord* record = recordOf(&collider);
    if (!record) return;
    ++removals;
    forgetGround(&collider, nullptr);
    colliderIndex.erase(&collider);
    forgetPairs(&collider);
    if (record->object && record->object->getBroadphaseHandle()) dynamics.removeCollisionObject(record->object.get());
    record->object.reset();
    record->collider = nullptr;
    record->terrain = nullptr;
    std::erase(statics, record);
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& c) { return c.get() == record; });
    // A body part's shape stays in the body's compound until the body is rebuilt.
    if (record->body && !record->trigger) {
        record->body->shapeDirty = true;
        // The record moves rather than dies because the compound still points at its shape. That
        // leaves an empty slot in colliders, which the erase below must take out, as resolve
        // dereferences each entry's collider.
        retired.push_back(std::move(*it));
    }
    colliders.erase(it);
    hierarchyDirty = true;
}

void PhysicsWorld::Impl::addJoint(Joint& joint) {
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    joints.push_back(std::move(record));
}

void PhysicsWorld::Impl::removeJoint(Joint& joint) {
    auto it = std::find_if(joints.begin(), joints.end(), [&](auto& j) { return j->joint == &joint; });
    if (it == joints.end()) return;
    dropConstraint(**it);
    joints.erase(it);
}

// Takes the constraint out of Bullet before destroying it and leaves the record empty, ready for
// syncJoint to fill again. Both body records must still exist, as their sprungValid is cleared. On
// a record without a constraint this just resets the fields.
void PhysicsWorld::Impl::dropConstraint(JointRecord& j) {
    if (j.added) dynamics.removeConstraint(j.constraint.get());
    // Whatever hung on the joint now rests on its wheels alone.
    if (j.a) j.a->sprungValid = false;
    if (j.b) j.b->sprungValid = false;
    j.added = false;
    j.constraint.reset();
    j.a = j.b = nullptr;
}

void PhysicsWorld::Impl::needBuild(ColliderRecord& c) {
    c.needsBuild = true;
    // Without this flag sync skips the whole building pass and needsBuild goes unread.
    buildPending = true;
}

bool PhysicsWorld::Impl::due(const BodyRecord& b) const {
    // The stamp walks up the parents, so it is tested last, after the cheaper checks.
    return b.dirty || !b.inWorld || b.body->isActive() || poseStamp(*b.transform) != b.stamp;
}

void PhysicsWorld::Impl::watchCollider(ColliderRecord& c) {
    if (!c.collider) return; // removed, until its body is rebuilt
    Collider& collider = *c.collider;
    if (collider.isTrigger != c.trigger) {
        // c.trigger keeps its old value here: resolve needs the difference to see that a former
        // solid part has to leave its body's compound.
        needBuild(c);
        hierarchyDirty = true;
    }
    int layer = collider.gameObject().layer;
    if (layer != c.layer) {
        c.layer = layer;
        refilter = true;
    }
    if (c.terrain && c.terrain->heightfield && c.terrain->heightfield->revision != c.terrainRevision) needBuild(c);
}

void PhysicsWorld::Impl::watchBody(BodyRecord& b) {
    for (ColliderRecord* c : b.parts) watchCollider(*c);
    for (ColliderRecord* c : b.triggers) watchCollider(*c);
    int layer = b.rb->gameObject().layer;
    if (layer != b.layer) {
        b.layer = layer;
        refilter = true;
    }
}

// Sorts each collider under its nearest body or among the statics. The new lists are gathered
// aside and compared with the old ones, so a body whose solid parts are the same, in the same
// order, is not flagged for a new shape by that comparison.
void PhysicsWorld::Impl::resolve() {
    hierarchyDirty = false;
    statics.clear();
    std::vector<std::vector<ColliderRecord*>> parts(bodies.size()), triggers(bodies.size());
    std::unordered_map<const BodyRecord*, size_t> slot;
    for (size_t i = 0; i < bodies.size(); ++i) slot[bodies[i].get()] = i;
    for (auto& c : colliders) {
        BodyRecord* body = recordOf(c->collider->attachedRigidbody());
        bool trigger = c->collider->isTrigger;
        if (body != c->body || trigger != c->trigger) {
            // body and trigger still hold the old values, so this flags the body that loses a
            // solid part; the new body is flagged through its changed list.
            if (c->body && !c->trigger) c->body->shapeDirty = true;
            if (c->object && c->object->getBroadphaseHandle()) dynamics.removeCollisionObject(c->object.get());
            c->object.reset();
            needBuild(*c);
            c->body = body;
            c->trigger = trigger;
        }
        if (body) (trigger ? triggers : parts)[slot[body]].push_back(c.get());
        else statics.push_back(c.get());
        // A parent change moves the world pose without a write to the collider's transform.
        c->placedStamp = ~0ull;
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
        b->dirty = true;
        // A stamp that ordinary counts do not reach makes syncBody compare the poses again, since
        // a new parent may have moved the body.
        b->stamp = ~0ull;
        // A body on wheels never sleeps; one that lost its wheels may. Sleeping bodies sleep on.
        if (b->inWorld && !b->kinematic) {
            bool held = b->body->getActivationState() == DISABLE_DEACTIVATION;
            if (!b->wheels.empty() && !held) b->body->forceActivationState(DISABLE_DEACTIVATION);
            if (b->wheels.empty() && held) b->body->forceActivationState(ACTIVE_TAG);
        }
    }
}

// Ends in one of three ways. A solid part of a body yields just a shape and a local pose for the
// body's compound. A trigger on a body gets its own collision object that rides along. A collider
// without a body gets a static object. If buildShape returns no shape, no object is made.
void PhysicsWorld::Impl::buildCollider(ColliderRecord& c) {
    c.needsBuild = false;
    // The object points at the shape held in c.build, so it has to leave Bullet before c.build is
    // replaced below.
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
    // The offset already has the scale applied, so it is just rotated here. Without a body this
    // pose is relative to nothing and thus the world pose.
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
        // Marked kinematic because its pose comes from the body it rides on, not from the solver.
        object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        object->setWorldTransform(c.body->objectPose() * c.local);
        object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        object->setWorldTransform(c.local);
        object->setActivationState(ISLAND_SLEEPING);
        c.placedPosition = go.transform().position();
        c.placedRotation = go.transform().rotation();
        c.placedStamp = poseStamp(go.transform());
    }
    dynamics.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.object = std::move(object);
}

void PhysicsWorld::Impl::computeInertia(BodyRecord& b) {
    btCollisionShape* shape = b.body->getCollisionShape();
    if (shape == b.empty.get()) {
        // A solid ball has 2/5 of m * r * r: mass 10 with r = 0.5 gives 0.4 * 10 * 0.25 = 1 about
        // each axis.
        float i = 0.4f * b.mass * 0.25f; // a half-metre ball stands in for a shapeless body
        b.inertia = btVector3(i, i, i);
    } else {
        shape->calculateLocalInertia(b.mass, b.inertia);
    }
}

void PhysicsWorld::Impl::rebuildShape(BodyRecord& b) {
    b.shapeDirty = false;
    bool wasInWorld = b.inWorld;
    // Bullet made the body's broadphase proxy for the old shape, so the body leaves the world and
    // enters again with the new one.
    if (wasInWorld) removeFromWorld(b);
    // Parts without a shape are dropped so that the positions in parts match the compound's child
    // indices.
    std::erase_if(b.parts, [](ColliderRecord* c) { return !c->build.shape; });
    b.com = b.rb->centerOfMass;
    b.comOffset = btTransform(btQuaternion::getIdentity(), toBt(b.com));
    b.comInverse = b.comOffset.inverse();
    b.rb->appliedCenterOfMass_ = b.com;
    b.compound.reset();
    b.usesCompound = false;
    btCollisionShape* shape = b.empty.get();
    // Bullet takes a shape's origin as the centre of mass. A lone part can be used directly only
    // if it sits there unrotated; otherwise a compound carries the shift.
    if (b.parts.size() == 1 && isIdentity(b.parts[0]->local) && glm::length(b.com) < 1e-9f) {
        shape = b.parts[0]->build.shape.get();
    } else if (!b.parts.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8, static_cast<int>(b.parts.size()));
        // Part poses are relative to the object, children to the centre of mass: with that at (0,
        // 1, 0), a part at the object's origin becomes a child at (0, -1, 0).
        for (ColliderRecord* part : b.parts) b.compound->addChildShape(b.comInverse * part->local, part->build.shape.get());
        b.usesCompound = true;
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    // Inertia depends on the shape; syncBody calls applyMass right after this and replaces the old
    // values that addToWorld uses below.
    b.massDirty = true;
    if (wasInWorld) addToWorld(b, false);
}

void PhysicsWorld::Impl::applyMass(BodyRecord& b) {
    b.massDirty = false;
    // Bullet reads a mass of 0 as a static body, so zero and negative masses are raised to 0.0001.
    // For a kinematic body the result stays in the record until applyKinematic turns the body
    // dynamic.
    b.mass = std::max(b.rb->mass, 1e-4f);
    computeInertia(b);
    if (!b.kinematic) {
        b.body->setMassProps(b.mass, b.inertia);
        b.body->updateInertiaTensor();
    }
}

void PhysicsWorld::Impl::applyKinematic(BodyRecord& b, bool kinematic) {
    b.kinematic = kinematic;
    btRigidBody& body = *b.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    if (kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        // The solver reads the world-space inverse inertia, which only this refreshes: left at the
        // dynamic body's, a contact away from the origin turned the body in the solver instead
        // of pushing what it met.
        body.updateInertiaTensor();
        // Bullet derives a kinematic body's velocity from the gap between these two transforms;
        // making them equal means the switch itself does not count as a move.
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(b.mass, b.inertia);
        body.updateInertiaTensor();
        body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        body.activate(true);
    }
    // Comes last because it reads b.kinematic, and because Bullet turns the acceleration into a
    // force with the mass set above.
    applyGravity(b);
}

void PhysicsWorld::Impl::applyGravity(BodyRecord& b) {
    b.gravity = b.rb->useGravity;
    btRigidBody& body = *b.body;
    // The flag stops Bullet from giving the body the world's gravity when it is added or when that
    // gravity changes; the setGravity below replaces the value the body already has.
    if (b.gravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(b.gravity && !b.kinematic ? toBt(owner.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::addToWorld(BodyRecord& b, bool placeFromTransform) {
    btRigidBody& body = *b.body;
    if (placeFromTransform) {
        Transform& t = *b.transform;
        b.stamp = poseStamp(t);
        b.writtenPosition = t.position();
        b.writtenRotation = t.rotation();
        b.currentPose = b.previousPose = toBt(b.writtenPosition, b.writtenRotation);
        // Bullet's pose is that of the centre of mass: an unrotated object at (5, 0, 0) with its
        // centre of mass at (0, 1, 0) puts the Bullet body at (5, 1, 0).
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
    // Matches the dynamic state Bullet has just been given; applyKinematic then switches the
    // record and the Bullet body together.
    b.kinematic = false;
    if (kinematic) {
        applyKinematic(b, true);
    } else {
        body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        applyGravity(b);
    }
}

void PhysicsWorld::Impl::removeFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Brings one body up to date with its component. Shape comes before mass because inertia is
// computed from the shape, and both come before addToWorld, which uses the record's mass and
// inertia.
void PhysicsWorld::Impl::syncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    b.dirty = false;
    if (b.shapeDirty || rb.centerOfMass != b.com) rebuildShape(b);
    if (b.massDirty || std::max(rb.mass, 1e-4f) != b.mass) applyMass(b);
    // The damping value depends on the step length too, so a changed step recomputes it even when
    // the drags are the same.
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
    Transform& t = *b.transform;
    uint64_t stamp = poseStamp(t);
    if (stamp == b.stamp) return;
    b.stamp = stamp;
    Vec3 p = t.position();
    Quat q = t.rotation();
    // A changed stamp says that something was written, not that the pose differs; with an equal
    // pose the body is neither placed nor woken.
    if (p == b.writtenPosition && q == b.writtenRotation) return;
    // Game code moved the transform: a kinematic body follows (Bullet derives its velocity
    // from the move), a dynamic one is placed there keeping its velocity.
    b.writtenPosition = p;
    b.writtenRotation = q;
    b.currentPose = b.previousPose = toBt(p, q);
    b.body->setWorldTransform(b.currentPose * b.comOffset);
    if (!b.kinematic) {
        // For a dynamic body both transforms jump together. A kinematic body's one is left behind
        // on purpose, as the gap gives its velocity.
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.body->activate(true);
    }
}

void PhysicsWorld::Impl::syncStatic(ColliderRecord& c) {
    Transform& t = c.collider->transform();
    uint64_t stamp = poseStamp(t);
    if (stamp == c.placedStamp) return;
    c.placedStamp = stamp;
    Vec3 p = t.position();
    Quat q = t.rotation();
    // Scale is not compared: it is baked into the shape and offset, so a new scale takes a rebuild
    // through refresh().
    if (p == c.placedPosition && q == c.placedRotation) return;
    c.placedPosition = p;
    c.placedRotation = q;
    c.object->setWorldTransform(toBt(p + q * c.offset, q));
    // Bullet is told not to update all bounds by itself, so without this call the broadphase would
    // keep the old place.
    dynamics.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::syncJoint(JointRecord& j) {
    Joint& joint = *j.joint;
    BodyRecord* a = recordOf(joint.getComponent<Rigidbody>());
    Rigidbody* other = joint.connectedBody.get();
    BodyRecord* b = recordOf(other);
    if (!a && !j.warned) {
        j.warned = true;
        Log::error("joint on '" + joint.gameObject().path() + "' needs a rigid body on its object");
    }
    // A constraint needs both ends in the world and two different bodies. Until that holds the
    // record waits without one, and a later sync tries again.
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
    // Bullet knows no object scale, so it goes into the pivot: anchor (0, 1, 0) on an object
    // scaled by 2 lies 2 units up.
    Vec3 pivot = joint.anchor * a->rb->transform().lossyScale();
    btTransform inObject(shortestArcQuat(btVector3(1, 0, 0), toBt(axis)), toBt(pivot));
    // Between opposite directions there are many shortest turns; a half turn about y settles on
    // one.
    if (glm::dot(axis, Vec3(1, 0, 0)) < -0.9999f) inObject.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_PI));
    btTransform frameA = a->comInverse * inObject;
    // The same frame seen from b's centre of mass, or in world space without b, so the joint
    // starts out satisfied at the bodies' current poses.
    btTransform frameB = b ? b->body->getWorldTransform().inverse() * a->body->getWorldTransform() * frameA
                           : a->body->getWorldTransform() * frameA;
    j.pivotA = frameA.getOrigin();
    j.pivotB = frameB.getOrigin();
    a->sprungValid = false;
    if (b) b->sprungValid = false;
    j.constraint = joint.makeConstraint(*a->body, b ? b->body.get() : nullptr, frameA, frameB);
    // Bullet compares the impulse of one step, so the force is multiplied by the step length: 1000
    // N at 0.02 s gives 20 N·s.
    if (std::isfinite(breakForce)) j.constraint->setBreakingImpulseThreshold(breakForce * step);
    j.noCollision = !joint.enableCollision;
    dynamics.addConstraint(j.constraint.get(), j.noCollision);
    j.added = true;
}

// Empties the contact points cached for a pair, which would otherwise still be there for the
// solver after a joint switched the pair's collision off. Without a pair or an algorithm there is
// nothing cached.
void PhysicsWorld::Impl::forgetContacts(btCollisionObject& a, btCollisionObject& b) {
    btBroadphasePair* pair = dynamics.getPairCache()->findPair(a.getBroadphaseHandle(), b.getBroadphaseHandle());
    if (!pair || !pair->m_algorithm) return;
    btManifoldArray manifolds;
    pair->m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

void PhysicsWorld::Impl::sync() {
    if (owner.gravity != appliedGravity) {
        appliedGravity = owner.gravity;
        dynamics.setGravity(toBt(owner.gravity));
        for (auto& b : bodies)
            if (b->inWorld) applyGravity(*b);
    }
    // Bodies asleep and left alone by game code are not looked at: their fields are read when
    // they wake or move.
    stepping.clear();
    for (auto& b : bodies)
        if (due(*b)) stepping.push_back(b.get());
    // Watching comes before the flag tests below, because it can itself ask for a resolve, a build
    // or new filtering.
    for (ColliderRecord* c : statics) watchCollider(*c);
    for (BodyRecord* b : stepping) watchBody(*b);
    if (hierarchyDirty) {
        resolve();
        // resolve marked all bodies dirty, so the list gathered before it is too short.
        stepping.clear();
        for (auto& b : bodies) stepping.push_back(b.get());
    }
    if (buildPending) {
        buildPending = false;
        for (auto& c : colliders)
            if (c->needsBuild) buildCollider(*c);
    }
    for (BodyRecord* b : stepping) {
        syncBody(*b);
        b->steppedAt = currentStep;
    }
    // The bodies that used the shapes of removed colliders have been rebuilt by now, so those
    // records can be freed.
    retired.clear();
    if (refilter) refilterAll();
    for (ColliderRecord* c : statics)
        if (c->object) syncStatic(*c);
    for (auto& j : joints) syncJoint(*j);
}

// Makes Bullet ask the pair filter again, since it does so when a pair is formed, not while the
// pair lasts. The first two loops remove the existing pairs with their contacts; then each object
// gets a new proxy.
void PhysicsWorld::Impl::refilterAll() {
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
        // The old proxy is gone, so the object must take the new handle at once. Group and mask
        // stay the same because layers are judged in PairFilter.
        o->setBroadphaseHandle(broadphase.createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o,
                                                      btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, &dispatcher));
    };
    for (auto& b : bodies)
        if (b->inWorld) reinsert(b->body.get());
    for (auto& c : colliders)
        if (c->object) reinsert(c->object.get());
}

} // namespace engine
