/*
 * Registers a joint with the world's physics, which makes the constraint later, when it syncs its
 * joints.
 */
#include "engine/physics/Joint.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Joint::joinSystems() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->addJoint(*this);
}

void Joint::leaveSystems() {
    if (physics_) physics_->removeJoint(*this);
    physics_ = nullptr;
}

} // namespace engine
