/*
 * Collects coloured polygons, boxes and prisms into the arrays of one mesh. The shapes go through
 * polygon, apart from a prism's lid, and polygon picks normal and winding from a facing direction,
 * so callers need not care which way their corners run. Vertices are shared within a flat face but
 * not between faces, which keeps edges hard. finish hands the mesh over and leaves the builder
 * ready for another.
 */
#include "game/map/MeshBuilder.h"

#include "engine/geometry/MeshData.h"

#include <cmath>
#include <utility>

namespace game::map {

using engine::Color;
using engine::Vec3;

namespace {
constexpr float kTau = 6.2831853f;
// Pieces of a polygon whose normals lie within half a degree of each other make one flat face.
const float kFlatFace = std::cos(glm::radians(0.5f));

// The unit normal of a, b, c (clockwise seen from its front), zero for a sliver.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    // For a at the origin, b at +z and c at +x this points to +y. Its length is twice the
    // triangle's area, so the test below catches corners that coincide or lie in a line.
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len < 1e-9f ? Vec3(0) : n / len;
}
} // namespace

// At 90 degrees +z becomes +x, which agrees with headingOf and around.
Vec3 turned(Vec3 v, float yawDegrees) {
    const float r = glm::radians(yawDegrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Nothing is clamped: a k above 1 can push a channel past 1.
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

MeshBuilder::MeshBuilder() : mesh_(std::make_shared<engine::MeshData>()) {}

// The four arrays grow together, so one index fits them all. The texture repeats by position in
// x/z, one unit per 10 metres.
void MeshBuilder::addVertex(Vec3 p, Vec3 normal, Color color) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(normal);
    mesh_->uvs.push_back({p.x * 0.1f, p.z * 0.1f});
    mesh_->colors.push_back({color.r, color.g, color.b, color.a});
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 facing) {
    const Vec3 corners[] = {a, b, c};
    polygon(corners, color, facing);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 facing) {
    const Vec3 corners[] = {a, b, c, d};
    polygon(corners, color, facing);
}

void MeshBuilder::polygon(std::span<const Vec3> corners, Color color, Vec3 facing) {
    if (corners.size() < 3) return;
    const Vec3 first = faceNormal(corners[0], corners[1], corners[2]);
    bool flat = first != Vec3(0);
    // Pieces are compared with the first one, not with their neighbour, so a slow bend cannot add
    // up unnoticed. A sliver also ends the flat case, because its normal says nothing.
    for (size_t k = 2; flat && k + 1 < corners.size(); ++k) {
        const Vec3 n = faceNormal(corners[0], corners[k], corners[k + 1]);
        flat = n != Vec3(0) && glm::dot(n, first) >= kFlatFace;
    }
    if (!flat) {
        // Each piece on its own, a sliver dropped.
        for (size_t k = 1; k + 1 < corners.size(); ++k) {
            Vec3 a = corners[0], b = corners[k], c = corners[k + 1];
            Vec3 n = faceNormal(a, b, c);
            if (n == Vec3(0)) continue;
            if (glm::dot(n, facing) < 0) {
                // Swapping two corners turns the winding round; the normal has to flip with it or
                // the lighting would be inside out.
                std::swap(b, c);
                n = -n;
            }
            const auto at = static_cast<uint32_t>(mesh_->positions.size());
            for (const Vec3& p : {a, b, c}) addVertex(p, n, color);
            mesh_->indices.insert(mesh_->indices.end(), {at, at + 1, at + 2});
        }
        return;
    }
    // Wound the other way when the corners run anticlockwise seen from `facing`.
    const bool reversed = glm::dot(first, facing) < 0;
    const auto at = static_cast<uint32_t>(mesh_->positions.size());
    // The vertices stay in the caller's order; a reversed face differs in its normal and its
    // indices.
    for (const Vec3& p : corners) addVertex(p, reversed ? -first : first, color);
    // A fan from the first corner: a quad makes (0, 1, 2) and (0, 2, 3) from 4 vertices, or (0, 2,
    // 1) and (0, 3, 2) when reversed.
    for (uint32_t k = 1; k + 1 < corners.size(); ++k) {
        if (reversed) mesh_->indices.insert(mesh_->indices.end(), {at, at + k + 1, at + k});
        else mesh_->indices.insert(mesh_->indices.end(), {at, at + k, at + k + 1});
    }
}

void MeshBuilder::box(Vec3 base, Vec3 size, float yaw, Color color) {
    const Vec3 h = size * 0.5f;
    // Signs pick the corner. sy + 1 is 0 or 2, so heights run from the base to the full size.y
    // while x and z are centred.
    auto corner = [&](float sx, float sy, float sz) { return base + turned({sx * h.x, (sy + 1) * h.y, sz * h.z}, yaw); };
    const Vec3 x = turned({1, 0, 0}, yaw), z = turned({0, 0, 1}, yaw), up{0, 1, 0};
    quad(corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), color, up);
    // Fixed shades tell the faces apart: the underside has half the colour, the x sides 0.9 and
    // the z sides all of it.
    quad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), scaled(color, 0.5f), -up);
    const Color side = scaled(color, 0.9f);
    quad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), side, x);
    quad(corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), side, -x);
    quad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), color, z);
    quad(corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), color, -z);
}

namespace {
// Corner `k` of `sides` round a unit circle, from +z towards +x.
Vec3 around(int k, int sides) {
    const float angle = kTau * k / sides;
    return {std::sin(angle), 0, std::cos(angle)};
}
} // namespace

void MeshBuilder::prism(Vec3 base, float radius, float topRadius, float height, int sides, Color color, Lid lid) {
    const Vec3 top = base + Vec3(0, height, 0);
    // The lid: a fan round its centre whose triangles share the centre and the rim.
    uint32_t lidCentre = 0;
    bool lidded = false, lidReversed = false;
    if (lid == Lid::On && topRadius > 0 && sides > 1) {
        // The first triangle stands for the whole lid: too small and the lid is left out, facing
        // down and its indices are reversed. With three or more sides it faces up.
        const Vec3 n = faceNormal(top, top + around(0, sides) * topRadius, top + around(1, sides) * topRadius);
        lidded = n != Vec3(0);
        lidReversed = n.y < 0;
        lidCentre = static_cast<uint32_t>(mesh_->positions.size());
        if (lidded) {
            addVertex(top, {0, 1, 0}, color);
            // The first rim corner is added again at the end, so the last side can use here + 1
            // like the others. Six sides take a centre and 7 rim vertices.
            for (int k = 0; k <= sides; ++k) addVertex(top + around(k, sides) * topRadius, {0, 1, 0}, color);
        }
    }
    for (int k = 0; k < sides; ++k) {
        const Vec3 d0 = around(k, sides), d1 = around(k + 1, sides);
        const Vec3 outward = glm::normalize(d0 + d1);
        // A slight tint by direction: 0.84 of the colour facing -x, up to 1 facing +x.
        const Color shade = scaled(color, 0.92f + 0.08f * outward.x);
        if (topRadius <= 0) {
            // A cone's sides lean upwards by radius / height; polygon uses this direction just for
            // its sign.
            triangle(base + d0 * radius, base + d1 * radius, top, shade, outward + Vec3(0, radius / height, 0));
            continue;
        }
        quad(base + d0 * radius, top + d0 * topRadius, top + d1 * topRadius, base + d1 * radius, shade, outward);
        // Counted from the lid's own start, so the side vertices added in between do not disturb
        // it.
        const uint32_t here = lidCentre + 1 + static_cast<uint32_t>(k);
        if (lidded && lidReversed) mesh_->indices.insert(mesh_->indices.end(), {lidCentre, here + 1, here});
        else if (lidded) mesh_->indices.insert(mesh_->indices.end(), {lidCentre, here, here + 1});
    }
}

bool MeshBuilder::empty() const { return mesh_->indices.empty(); }

std::shared_ptr<engine::MeshData> MeshBuilder::finish() {
    // A whole map's meshes wait for their upload at once: none keeps the slack its arrays grew by.
    mesh_->positions.shrink_to_fit();
    mesh_->normals.shrink_to_fit();
    mesh_->uvs.shrink_to_fit();
    mesh_->colors.shrink_to_fit();
    mesh_->indices.shrink_to_fit();
    ++mesh_->revision;
    mesh_->cpuCopy = engine::CpuCopy::ReleasedAfterUpload;
    auto done = mesh_;
    // A fresh mesh, so later calls cannot change the one just returned.
    mesh_ = std::make_shared<engine::MeshData>();
    return done;
}

} // namespace game::map
