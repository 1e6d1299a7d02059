#include "engine/physics/Joint.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Joint::onEnable() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->addJoint(*this);
}

void Joint::onDisable() {
    if (physics_) physics_->removeJoint(*this);
    physics_ = nullptr;
}

} // namespace engine
