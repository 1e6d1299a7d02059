#include "engine/core/MathTypes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat eulerToQuat(const Vec3& degrees) {
    return angleAxis(degrees.y, {0, 1, 0}) * angleAxis(degrees.x, {1, 0, 0}) * angleAxis(degrees.z, {0, 0, 1});
}

float normalizeAngle360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 quatToEuler(const Quat& rotation) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // glm is column-major: element (row r, column c) is m[c][r].
    auto at = [&](int r, int c) { return m[c][r]; };
    float sx = -at(1, 2);
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {normalizeAngle360(glm::degrees(x)), normalizeAngle360(glm::degrees(y)), normalizeAngle360(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = glm::normalize(forward);
    Vec3 hint = std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f ? Vec3(0, 0, 1) : up;
    Vec3 r = glm::normalize(glm::cross(hint, f));
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: local x, y, z in world space
    return glm::quat_cast(m);
}

} // namespace engine
