/*
 * Makes the physics components known to the registry under their names, and adds the physics
 * system to a world. Registration binds names to member pointers, so a renamed member has to be
 * changed here, while a changed string alters the name that users of the registry see. The two
 * functions do not depend on each other: one fills a registry, the other touches just the world.
 */
#include "engine/physics/PhysicsSetup.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

namespace {

// Binds the members that the joint kinds share. They are taken through T rather than Joint, so the
// builder of the concrete class can be used as it is.
template <class T>
void addJointFields(ClassBuilder<T> builder) {
    builder.field("connectedBody", &T::connectedBody)
        .field("anchor", &T::anchor)
        .field("axis", &T::axis)
        .field("enableCollision", &T::enableCollision)
        .field("breakForce", &T::breakForce)
        .field("breakTorque", &T::breakTorque)
        .op("setEnableCollision", &T::setEnableCollision);
}

} // namespace

void registerPhysicsComponents(Registry& registry) {
    registry.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("interpolate", &Rigidbody::interpolate)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("centerOfMass", &Rigidbody::centerOfMass)
        .op("setKinematic", &Rigidbody::setKinematic)
        .op("wakeUp", &Rigidbody::wakeUp)
        .op("sleep", &Rigidbody::sleep);
    // For colliders, a changed isTrigger is noticed by the physics at a sync, but sizes and
    // offsets are read when the shape is built, so a write to those needs refresh() to take
    // effect.
    registry.add<BoxCollider>("BoxCollider")
        .field("isTrigger", &BoxCollider::isTrigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
    registry.add<SphereCollider>("SphereCollider")
        .field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
    registry.add<CapsuleCollider>("CapsuleCollider")
        .field("isTrigger", &CapsuleCollider::isTrigger)
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    registry.add<MeshCollider>("MeshCollider")
        .field("isTrigger", &MeshCollider::isTrigger)
        .field("mesh", &MeshCollider::mesh)
        .field("convex", &MeshCollider::convex);
    registry.add<TerrainCollider>("TerrainCollider")
        .field("isTrigger", &TerrainCollider::isTrigger)
        .field("heightfield", &TerrainCollider::heightfield);
    registry.add<WheelCollider>("WheelCollider")
        .field("center", &WheelCollider::center)
        .field("radius", &WheelCollider::radius)
        .field("mass", &WheelCollider::mass)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .field("suspensionSpring", &WheelCollider::suspensionSpring)
        .field("forwardFriction", &WheelCollider::forwardFriction)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle)
        .field("rollingResistance", &WheelCollider::rollingResistance);
    // The shared joint fields go through the helper; a joint kind with fields of its own chains
    // them first and hands the builder on, as the hinge does.
    addJointFields(registry.add<FixedJoint>("FixedJoint"));
    addJointFields(registry.add<HingeJoint>("HingeJoint")
                       .field("useLimits", &HingeJoint::useLimits)
                       .field("minAngle", &HingeJoint::minAngle)
                       .field("maxAngle", &HingeJoint::maxAngle));
}

// A second call keeps the existing system with its bodies and layer matrix. Colliders and joints
// look the system up in joinSystems, so one that joined before this call holds a null pointer
// until it joins again.
void installPhysics(World& world) {
    if (!world.system<PhysicsWorld>()) world.addSystem(std::make_unique<PhysicsWorld>());
}

} // namespace engine
