#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

btTransform lerpPose(const btTransform& a, const btTransform& b, float alpha) {
    btTransform out;
    out.setOrigin(a.getOrigin().lerp(b.getOrigin(), alpha));
    out.setRotation(a.getRotation().slerp(b.getRotation(), alpha));
    return out;
}

} // namespace

void PhysicsWorld::Impl::placeBodyTriggers() {
    for (auto& b : bodies) {
        if (!b->inWorld || b->triggers.empty()) continue;
        btTransform pose = b->objectPose();
        for (ColliderRecord* c : b->triggers)
            if (c->object) c->object->setWorldTransform(pose * c->local);
    }
}

void PhysicsWorld::Impl::stepWorld(World& world, float dt) {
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

float PhysicsWorld::Impl::interpolationAlpha(double now) const {
    double remaining = frameTime - now;
    return static_cast<float>(std::clamp(remaining / step, 0.0, 1.0));
}

void PhysicsWorld::Impl::writePose(BodyRecord& b, float alpha) {
    btTransform pose = b.rb->interpolate ? lerpPose(b.previousPose, b.currentPose, alpha) : b.currentPose;
    Transform& t = b.rb->transform();
    t.setPosition(toVec(pose.getOrigin()));
    t.setRotation(toQuat(pose.getRotation()));
    // Read back: a parent's transform may round the pose.
    b.writtenPosition = t.position();
    b.writtenRotation = t.rotation();
}

void PhysicsWorld::Impl::writePoses(float alpha) {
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

void PhysicsWorld::Impl::beginFrame(World& world) {
    frameTime = world.time().time();
    float alpha = interpolationAlpha(lastStepTime);
    for (auto& b : bodies)
        if (b->dynamic() && b->rb->interpolate && !movedByGame(*b)) writePose(*b, alpha);
}

bool PhysicsWorld::Impl::movedByGame(BodyRecord& b) {
    Transform& t = b.rb->transform();
    return t.position() != b.writtenPosition || t.rotation() != b.writtenRotation;
}

void PhysicsWorld::Impl::checkJoints(World& world) {
    for (auto& j : joints) {
        if (!j->added || j->constraint->isEnabled()) continue;
        Joint& joint = *j->joint;
        dropConstraint(*j);
        joint.broken_ = true;
        Log::info("joint on '" + joint.gameObject().path() + "' broke");
        world.destroy(joint);
    }
}

} // namespace engine
