/*
 * Lays chevrons as flat quads, two arms each, into a mesh that the caller keeps. fillRouteLine
 * empties the vertex and index arrays together, samples the way at regular distances and passes
 * each arm to addQuad, which settles the winding. The revision goes up even if no chevron is laid,
 * since the mesh was emptied.
 */
#include "game/guidance/RouteLine.h"

#include "engine/geometry/MeshData.h"

#include <cmath>
#include <utility>

namespace game::guidance {

using engine::Vec3;

namespace {

// A flat quad facing up, a b c d in order round it.
void addQuad(engine::MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, engine::Vec4 color) {
    // Front faces wind so that cross(b - a, c - a) points up.
    if (glm::cross(b - a, c - a).y < 0) std::swap(b, d);
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back({0, 1, 0});
        mesh.uvs.push_back({0, 0});
        mesh.colors.push_back(color);
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + k);
}

} // namespace

void fillRouteLine(engine::MeshData& mesh, const std::vector<map::CurvePoint>& way, float from, const RouteLineLook& look) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    const engine::Vec4 color{look.color.r, look.color.g, look.color.b, look.color.a};
    if (!way.empty() && look.spacing > 0) {
        const float end = way.back().distance - look.length;
        // Starting on a multiple of the spacing keeps chevrons in place as `from` grows: on a way
        // 30 m long, spacing 6, length 2 and `from` 8 give chevrons at 12, 18 and 24.
        for (float s = std::ceil(std::max(from, 0.0f) / look.spacing) * look.spacing; s <= end; s += look.spacing) {
            const map::CurvePoint p = map::alongRoute(way, s);
            const Vec3 ahead{p.direction.x, 0, p.direction.y};
            const Vec3 right = map::rightOf(p.direction);
            const Vec3 base = p.position + Vec3(0, look.lift, 0);
            const Vec3 tip = base + ahead * (look.length / 2);
            const Vec3 back = ahead * (-look.length);
            const Vec3 inward = ahead * (-look.thickness);
            // The arms mirror each other and so wind opposite ways; addQuad turns over the one
            // that would face down.
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 armEnd = tip + back + right * (side * look.width / 2);
                addQuad(mesh, tip, armEnd, armEnd + inward, tip + inward, color);
            }
        }
    }
    ++mesh.revision;
}

} // namespace game::guidance
