#include "game/map/MeshBuilder.h"

#include "engine/geometry/MeshData.h"

#include <cmath>
#include <utility>

namespace game::map {

using engine::Color;
using engine::Vec3;

namespace {
constexpr float kTau = 6.2831853f;
}

Vec3 turned(Vec3 v, float yawDegrees) {
    const float r = glm::radians(yawDegrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

MeshBuilder::MeshBuilder() : mesh_(std::make_shared<engine::MeshData>()) {}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 facing) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, facing) < 0) {
        std::swap(b, c);
        n = -n;
    }
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    const auto first = static_cast<uint32_t>(mesh_->positions.size());
    for (const Vec3& p : {a, b, c}) {
        mesh_->positions.push_back(p);
        mesh_->normals.push_back(n);
        mesh_->uvs.push_back({p.x * 0.1f, p.z * 0.1f});
        mesh_->colors.push_back({color.r, color.g, color.b, color.a});
    }
    mesh_->indices.insert(mesh_->indices.end(), {first, first + 1, first + 2});
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 facing) {
    triangle(a, b, c, color, facing);
    triangle(a, c, d, color, facing);
}

void MeshBuilder::box(Vec3 base, Vec3 size, float yaw, Color color) {
    const Vec3 h = size * 0.5f;
    auto corner = [&](float sx, float sy, float sz) { return base + turned({sx * h.x, (sy + 1) * h.y, sz * h.z}, yaw); };
    const Vec3 x = turned({1, 0, 0}, yaw), z = turned({0, 0, 1}, yaw), up{0, 1, 0};
    quad(corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), color, up);
    quad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), scaled(color, 0.5f), -up);
    const Color side = scaled(color, 0.9f);
    quad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), side, x);
    quad(corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), side, -x);
    quad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), color, z);
    quad(corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), color, -z);
}

void MeshBuilder::prism(Vec3 base, float radius, float topRadius, float height, int sides, Color color) {
    const Vec3 top = base + Vec3(0, height, 0);
    for (int k = 0; k < sides; ++k) {
        const float a0 = kTau * k / sides, a1 = kTau * (k + 1) / sides;
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        const Vec3 outward = glm::normalize(d0 + d1);
        const Color shade = scaled(color, 0.92f + 0.08f * outward.x);
        if (topRadius <= 0) {
            triangle(base + d0 * radius, base + d1 * radius, top, shade, outward + Vec3(0, radius / height, 0));
        } else {
            quad(base + d0 * radius, top + d0 * topRadius, top + d1 * topRadius, base + d1 * radius, shade, outward);
            triangle(top, top + d0 * topRadius, top + d1 * topRadius, color, {0, 1, 0});
        }
    }
}

bool MeshBuilder::empty() const { return mesh_->indices.empty(); }

std::shared_ptr<engine::MeshData> MeshBuilder::finish() {
    ++mesh_->revision;
    auto done = mesh_;
    mesh_ = std::make_shared<engine::MeshData>();
    return done;
}

} // namespace game::map
