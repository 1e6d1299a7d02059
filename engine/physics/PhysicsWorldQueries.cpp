/*
 * Answers ray and line queries against the Bullet world. The free functions find the world's
 * PhysicsWorld and call its methods, which end in one Impl::raycast. That builds a RayFilter, lets
 * Bullet walk the scene with it, and turns the closest accepted hit into engine terms. The filter
 * works in two stages: needsCollision rejects whole objects before the narrow phase, and
 * addSingleResult rejects individual colliders once the child that was hit is known.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/World.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

PhysicsWorld::Impl::RayFilter::RayFilter(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    // The default convex ray cast loses precision on very large shapes (a 4 km ground box
    // is missed outright); the GJK cast stays exact at any size.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

// Triggers and the skipped owner are properties of the whole object, so they are settled here,
// before any exact shape test. The layer waits for addSingleResult, because colliders sharing one
// object may sit on different layers.
bool PhysicsWorld::Impl::RayFilter::needsCollision(btBroadphaseProxy* proxy) const {
    ObjectInfo info = infoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info.known) return ClosestRayResultCallback::needsCollision(proxy);
    if (skipOwner && info.owner == skipOwner) return false;
    return includeTriggers || !info.trigger;
}

btScalar PhysicsWorld::Impl::RayFilter::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    // For a compound shape Bullet reports the child index in m_triangleIndex; -1 stands for no
    // child information.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* c = colliderOf(r.m_collisionObject, child);
    // Returning the unchanged fraction rejects the hit without shortening the ray, so colliders
    // behind this one can still be found.
    if (!c || !c->collider || !inMask(layerMask, c->collider->gameObject().layer)) return m_closestHitFraction;
    // Bullet reports only hits nearer than the closest so far, so the last collider stored belongs
    // to the final closest hit.
    hitCollider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
}

bool PhysicsWorld::Impl::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, int layerMask, bool includeTriggers) {
    float length = glm::length(direction);
    // Written as a negation so that a NaN distance is refused too.
    if (length < 1e-9f || !(maxDistance > 0)) return false;
    // An infinite distance would give an end point that is not finite; the cap keeps it usable.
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
        // The fraction runs along the capped segment, not along direction: with reach 50 and
        // fraction 0.25 the distance is 12.5.
        hit->distance = ray.m_closestHitFraction * reach;
        hit->collider = ray.hitCollider->collider;
        hit->rigidbody = ray.hitCollider->body ? ray.hitCollider->body->rb : nullptr;
    }
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                           bool includeTriggers) {
    return impl_->raycast(origin, direction, maxDistance, &hit, layerMask, includeTriggers);
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, bool includeTriggers) {
    return impl_->raycast(origin, direction, maxDistance, nullptr, layerMask, includeTriggers);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask) {
    // The difference serves as direction and its length as range, so the ray ends at `to`. Equal
    // points have zero length and report no hit. Triggers are left out.
    return impl_->raycast(from, to - from, glm::length(to - from), &hit, layerMask, false);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, int layerMask) {
    return impl_->raycast(from, to - from, glm::length(to - from), nullptr, layerMask, false);
}

bool raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
             bool includeTriggers) {
    auto* physics = world.system<PhysicsWorld>();
    // A world without a physics system reports no hit.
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
