#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
};

// Left-handed, y up, z forward. Euler angles in degrees apply z first, then x, then y:
// R = Ry(y) * Rx(x) * Rz(z).
Quat eulerToQuat(const Vec3& degrees);
// Read-back angles lie in [0, 360).
Vec3 quatToEuler(const Quat& rotation);
float normalizeAngle360(float degrees);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+z) points along `forward`, with `up` as the up hint.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }

} // namespace engine
