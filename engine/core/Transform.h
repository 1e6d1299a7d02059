#pragma once
#include "engine/core/MathTypes.h"

#include <cstdint>

namespace engine {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent.
//
// Every write counts: changeCount() grows with each change of position, rotation or scale, so
// a system that keeps a copy of the pose (the physics) compares one number to learn whether it
// moved, instead of the pose itself. It says nothing of the parent's writes.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        ++changes_;
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        ++changes_;
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        ++changes_;
    }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = eulerToQuat(degrees);
        ++changes_;
    }
    // Writes so far (see above).
    uint64_t changeCount() const { return changes_; }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(eulerToQuat(degrees)); }

    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& delta, bool worldSpace = false);
    // Rotates by Euler degrees in local space (or world space).
    void rotate(const Vec3& degrees, bool worldSpace = false);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

private:
    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    uint64_t changes_ = 0;
};

} // namespace engine
