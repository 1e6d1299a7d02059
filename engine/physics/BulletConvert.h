#pragma once
// Conversions between engine maths and Bullet. Both use x, y, z as they are: the engine's
// left-handed space maps onto Bullet unchanged, rotations included.
#include "engine/core/MathTypes.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

} // namespace engine
