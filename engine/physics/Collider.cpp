/*
 * Links a collider to the world's physics while it is enabled: joining registers it, leaving
 * unregisters it, and changes in between are passed on. Without an installed physics the pointer
 * stays null and these calls do nothing.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>

namespace engine {

ShapeBuild::ShapeBuild() = default;
ShapeBuild::ShapeBuild(ShapeBuild&&) noexcept = default;
ShapeBuild& ShapeBuild::operator=(ShapeBuild&&) noexcept = default;
ShapeBuild::~ShapeBuild() = default;

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object; a disabled body is passed over for one
    // higher up.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* body = o->getComponent<Rigidbody>(); body && body->enabled()) return body;
    return nullptr;
}

void Collider::refresh() {
    if (physics_) physics_->colliderChanged(*this);
}

void Collider::joinSystems() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->addCollider(*this);
}

void Collider::leaveSystems() {
    if (physics_) physics_->removeCollider(*this);
    physics_ = nullptr;
}

void Collider::onTransformParentChanged() {
    if (physics_) physics_->hierarchyChanged();
}

} // namespace engine
