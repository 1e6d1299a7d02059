/*
 * Converts between local and world poses. World values are not stored: a read climbs the parent
 * chain, so it costs more with depth and sees a parent's latest writes. World-space writes are
 * first brought into the parent's space, then go through the local setters, which count them.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Mat4 Transform::localToWorld() const {
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5,0,0), point (1,0,0) maps to (7,0,0).
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    if (Transform* p = parent()) return p->localToWorld() * local;
    return local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
    if (Transform* p = parent()) return p->transformPoint(localPosition_);
    return localPosition_;
}

Quat Transform::rotation() const {
    if (Transform* p = parent()) return glm::normalize(p->rotation() * localRotation_);
    return localRotation_;
}

Vec3 Transform::lossyScale() const {
    // Multiplied per axis, so skew from rotated parents with uneven scale does not show here.
    if (Transform* p = parent()) return p->lossyScale() * localScale_;
    return localScale_;
}

void Transform::setPosition(const Vec3& world) {
    Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const Quat& world) {
    Transform* p = parent();
    // World rotation is parent times local, so local is the parent's inverse times world.
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }

void Transform::translate(const Vec3& delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& degrees, bool worldSpace) {
    Quat q = eulerToQuat(degrees);
    if (worldSpace) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - position();
    // A target at this position gives no direction; the rotation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(lookRotation(dir, up));
}

} // namespace engine
