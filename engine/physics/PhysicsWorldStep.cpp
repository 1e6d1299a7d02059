/*
 * Runs one physics step and carries the results back to the transforms. stepWorld syncs scene
 * changes in, places triggers, applies wheels, advances Bullet, then handles broken joints, writes
 * poses and reports. Each awake dynamic body keeps its last two simulated poses, and beginFrame
 * blends them again for interpolated bodies between steps. The stamp and pose saved by writePose
 * let movedByGame tell a transform set by game code from one written here.
 */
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
    // A body asleep has not moved: its triggers stand where they were placed.
    for (BodyRecord* b : stepping) {
        if (!b->inWorld || b->triggers.empty()) continue;
        // One pose serves the body's whole trigger list; each trigger sits at its own fixed offset
        // from it.
        btTransform pose = b->objectPose();
        for (ColliderRecord* c : b->triggers)
            if (c->object) c->object->setWorldTransform(pose * c->local);
    }
}

void PhysicsWorld::Impl::stepWorld(World& world, float dt) {
    step = dt;
    // Kept apart from steps, which is incremented before writePoses compares steppedAt with this
    // step's number.
    currentStep = steps;
    sync();
    for (BodyRecord* b : stepping) {
        if (!b->inWorld) continue;
        // Saved before wheels and solver alter them, so the velocities from before the step remain
        // available after it.
        b->velocityBefore = b->body->getLinearVelocity();
        b->angularBefore = b->body->getAngularVelocity();
    }
    placeBodyTriggers();
    for (BodyRecord* b : stepping) simulateWheels(*b);
    // Zero substeps makes Bullet advance by exactly dt, without its own accumulator or
    // interpolation.
    dynamics.stepSimulation(dt, 0, dt);
    ++steps;
    lastStepTime = world.time().time();
    checkJoints(world);
    writePoses(interpolationAlpha(lastStepTime));
    report(world);
}

float PhysicsWorld::Impl::interpolationAlpha(double now) const {
    double remaining = frameTime - now;
    // With a step of 0.02 s and a frame 0.015 s past the last step, alpha is 0.75: three quarters
    // of the way from previous to current pose. A frame at or before the step gives 0.
    return static_cast<float>(std::clamp(remaining / step, 0.0, 1.0));
}

void PhysicsWorld::Impl::writePose(BodyRecord& b, float alpha) {
    btTransform pose = b.rb->interpolate ? lerpPose(b.previousPose, b.currentPose, alpha) : b.currentPose;
    Transform& t = *b.transform;
    t.setPosition(toVec(pose.getOrigin()));
    t.setRotation(toQuat(pose.getRotation()));
    // Read back: a parent's transform may round the pose.
    b.writtenPosition = t.position();
    b.writtenRotation = t.rotation();
    b.stamp = poseStamp(t);
}

void PhysicsWorld::Impl::writePoses(float alpha) {
    // Rebuilt on every step, so beginFrame visits only bodies that were awake and interpolated in
    // the latest one.
    interpolating.clear();
    for (auto& b : bodies) {
        if (!b->dynamic()) continue;
        if (!b->body->isActive()) {
            // Asleep: nothing moved, unless it fell asleep in this step with an interpolated
            // pose trailing behind.
            if (b->steppedAt == currentStep && !(b->previousPose == b->currentPose)) {
                // Making both poses equal also stops this branch from writing again while the body
                // sleeps.
                b->previousPose = b->currentPose;
                writePose(*b, 1);
            }
            continue;
        }
        b->previousPose = b->currentPose;
        b->currentPose = b->objectPose();
        writePose(*b, alpha);
        if (b->rb->interpolate) interpolating.push_back(b.get());
    }
}

void PhysicsWorld::Impl::beginFrame(World& world) {
    frameTime = world.time().time();
    float alpha = interpolationAlpha(lastStepTime);
    // A pose set by game code since the last write must survive, so such a body is not
    // overwritten.
    for (BodyRecord* b : interpolating)
        if (b->dynamic() && b->rb->interpolate && !movedByGame(*b)) writePose(*b, alpha);
}

bool PhysicsWorld::Impl::movedByGame(BodyRecord& b) {
    Transform& t = *b.transform;
    // An equal stamp settles it cheaply. A changed stamp alone proves nothing, so the values are
    // compared; exact comparison works because they were read back from the transform.
    if (poseStamp(t) == b.stamp) return false;
    return t.position() != b.writtenPosition || t.rotation() != b.writtenRotation;
}

void PhysicsWorld::Impl::checkJoints(World& world) {
    for (auto& j : joints) {
        // Bullet disables a constraint once its breaking threshold is exceeded, so an added but
        // disabled constraint means a broken joint.
        if (!j->added || j->constraint->isEnabled()) continue;
        Joint& joint = *j->joint;
        dropConstraint(*j);
        joint.broken_ = true;
        Log::info("joint on '" + joint.gameObject().path() + "' broke");
        world.destroy(joint);
    }
}

} // namespace engine
