#include "engine/geometry/MeshData.h"
#include "game/map/MapMeshes.h"
#include "game/map/MeshBuilder.h"
#include "game/map/RoadNetwork.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Color;
using engine::MeshData;
using engine::Vec3;
using game::map::MeshBuilder;

// Every triangle of `mesh` wound clockwise seen from `facing` (left-handed): its face normal
// points that way, as do its corners' normals.
void expectFacing(const MeshData& mesh, Vec3 facing) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 &a = mesh.positions[mesh.indices[t]], &b = mesh.positions[mesh.indices[t + 1]],
                   &c = mesh.positions[mesh.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), facing), 0) << "triangle " << t / 3;
        for (size_t k = t; k < t + 3; ++k) EXPECT_GT(glm::dot(mesh.normals[mesh.indices[k]], facing), 0);
    }
}

TEST(MeshBuilder, AFlatQuadSharesItsCornersABentOneKeepsANormalPerTriangle) {
    struct Case {
        const char* name;
        Vec3 d;        // the fourth corner; a, b, c lie in y = 0
        Vec3 facing;
        size_t vertices;
    };
    const Case cases[] = {
        {"flat, facing up", {1, 0, 0}, {0, 1, 0}, 4},
        {"flat, facing down", {1, 0, 0}, {0, -1, 0}, 4},
        {"bent by a tenth", {1, 0.1f, 0}, {0, 1, 0}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder builder;
        builder.quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, c.d, Color::white(), c.facing);
        auto mesh = builder.finish();
        EXPECT_EQ(mesh->positions.size(), c.vertices);
        EXPECT_EQ(mesh->indices.size(), 6u);
        expectFacing(*mesh, c.facing);
        EXPECT_EQ(mesh->cpuCopy, engine::CpuCopy::ReleasedAfterUpload) << "built to be drawn";
    }
}

TEST(MeshBuilder, APrismLidSharesItsCentreAndRimASliverIsDropped) {
    MeshBuilder builder;
    builder.prism({0, 0, 0}, 1, 0.5f, 2, 6, Color::white());
    auto post = builder.finish();
    // Six side quads of four corners, the lid's centre and seven rim corners (the last closes it).
    EXPECT_EQ(post->positions.size(), 6u * 4 + 1 + 7);
    EXPECT_EQ(post->indices.size(), (6u * 2 + 6) * 3);
    MeshData lid;
    for (size_t t = 0; t < post->indices.size(); t += 3)
        if (post->normals[post->indices[t]].y > 0.99f) {
            lid.positions = post->positions;
            lid.normals = post->normals;
            lid.indices.insert(lid.indices.end(), post->indices.begin() + long(t), post->indices.begin() + long(t) + 3);
        }
    EXPECT_EQ(lid.indices.size(), 6u * 3);
    expectFacing(lid, {0, 1, 0});

    builder.triangle({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, Color::white(), {0, 1, 0});
    EXPECT_TRUE(builder.empty()) << "three corners in a line make no triangle";
}

// The triangles of `mesh` drawn in `color`: how many, and the span of their corners along x.
struct Painted {
    size_t triangles = 0;
    float minX = INFINITY, maxX = -INFINITY;
};
Painted paintedIn(const MeshData& mesh, Color color) {
    Painted out;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        if (mesh.colors[mesh.indices[t]] != glm::vec4(color.r, color.g, color.b, color.a)) continue;
        ++out.triangles;
        for (size_t k = t; k < t + 3; ++k) {
            out.minX = std::min(out.minX, mesh.positions[mesh.indices[k]].x);
            out.maxX = std::max(out.maxX, mesh.positions[mesh.indices[k]].x);
        }
    }
    return out;
}

TEST(RoadMesh, MarkingsRunFromJunctionToJunctionInNoMoreTrianglesThanTheAsphalt) {
    // One straight road of 200 m with a junction at each end, where the markings stop 12 m short.
    game::map::MapData data;
    data.roads = {{"Straight", 1, {{100, 100, 0, game::map::kFreeHeading, false, 0}, {300, 100, 0, game::map::kFreeHeading, false, 0}}, 8, {}}};
    const game::map::RoadNetwork network(data);
    const game::map::RoadPalette palette = game::map::RoadPalette::green();
    const auto mesh = game::map::roadMesh(network, 1, palette);
    ASSERT_TRUE(mesh);
    const Painted asphalt = paintedIn(*mesh, palette.asphalt), edges = paintedIn(*mesh, palette.edgeLine),
                  centre = paintedIn(*mesh, palette.centreLine);
    EXPECT_NEAR(asphalt.minX, 100, 0.01f);
    EXPECT_NEAR(asphalt.maxX, 300, 0.01f);
    EXPECT_NEAR(edges.minX, 112, 1.01f) << "the edge lines start where the junction's clearance ends";
    EXPECT_NEAR(edges.maxX, 288, 1.01f);
    EXPECT_LE(edges.triangles, 2 * asphalt.triangles) << "two lines, each a strip as coarse as the asphalt's";
    // Dashes of 3 m every 9 m over the 176 m clear run: 20 of them, each a strip of its own.
    EXPECT_GE(centre.triangles, 20u * 2);
    EXPECT_LE(centre.triangles, 20u * 4);
    EXPECT_GE(centre.minX, edges.minX);
    EXPECT_LE(centre.maxX, edges.maxX);
}

} // namespace
