/*
 * Checks the coarser versions that round meshes carry and how one is chosen for drawing. First
 * each level's stated error is measured against the true round surface, since the choice relies on
 * that number. Then detailLevel is tested right at its switching points, and a renderer is tested
 * with the same rule expressed as distance and scale. The last test is about culling: whether a
 * box outside the view can still reach it when swept along a light's direction.
 */
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace engine;

namespace {

// Three indices to a triangle.
size_t triangles(const MeshData& mesh) { return mesh.indices.size() / 3; }

// How far inside the round surface (radius 0.5: the sphere's, or the cylinder's side) the mesh's
// triangles reach, sampled at corners, edge middles and centres.
float deepestGap(const MeshData& mesh, bool cylinder) {
    float deepest = 0;
    // Stops before an incomplete last triangle, whose corners could not all be read.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                   c = mesh.positions[mesh.indices[t + 2]];
        const Vec3 face = glm::normalize(glm::cross(b - a, c - a));
        // A cap's normal points along y, a side's normal lies nearly flat. Cap points near the
        // axis would otherwise count as gaps of up to 0.5.
        if (cylinder && std::abs(face.y) > 0.5f) continue; // the flat caps are exact
        // Corners lie on the surface, so the gap shows between them. With eight segments around,
        // the middle of an edge is 0.5 x (1 - cos(22.5 degrees)) = 0.038 inside.
        for (Vec3 p : {a, b, c, (a + b) * 0.5f, (b + c) * 0.5f, (a + c) * 0.5f, (a + b + c) / 3.0f}) {
            const float radius = cylinder ? glm::length(Vec2(p.x, p.z)) : glm::length(p);
            deepest = std::max(deepest, 0.5f - radius);
        }
    }
    return deepest;
}

struct RoundCase {
    const char* name;
    std::function<std::shared_ptr<MeshData>()> make;
    bool cylinder;
};

class RoundMeshLevels : public ::testing::TestWithParam<RoundCase> {};

// A level's stated error decides where it is drawn: stated too small, the switch would show.
TEST_P(RoundMeshLevels, StateTheirErrorAndGetCoarser) {
    const auto mesh = GetParam().make();
    ASSERT_GE(mesh->levels.size(), 2u);
    size_t finer = triangles(*mesh);
    float finerError = deepestGap(*mesh, GetParam().cylinder);
    for (const MeshLevel& level : mesh->levels) {
        SCOPED_TRACE(std::to_string(triangles(*level.mesh)) + " triangles");
        EXPECT_LT(triangles(*level.mesh), finer);
        const float measured = deepestGap(*level.mesh, GetParam().cylinder);
        // Also catches a level with fewer triangles that is no worse than the one before, which
        // would make that finer one pointless.
        EXPECT_GT(measured, finerError);
        // A stated error of 0.01 passes if 0.008 to 0.0102 is measured; the 2 percent leaves room
        // for rounding.
        EXPECT_LE(measured, level.error * 1.02f);
        EXPECT_GE(measured, level.error * 0.8f) << "stated far above what it is: switched later than it could be";
        // Each level is compared with the one before it, not with the full mesh, so the order in
        // the list matters.
        finer = triangles(*level.mesh);
        finerError = measured;
    }
}

INSTANTIATE_TEST_SUITE_P(Primitives, RoundMeshLevels,
                         ::testing::Values(RoundCase{"sphere", [] { return makeSphere(); }, false},
                                           RoundCase{"cylinder", [] { return makeCylinder(); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetailLevel, TheCoarsestLevelWithinTheTolerance) {
    const auto sphere = makeSphere();
    ASSERT_EQ(sphere->levels.size(), 3u);
    struct Case {
        float pixelsPerUnit;
        const MeshData* expected;
    };
    const float tolerance = 0.5f;
    // A level may be used once its error covers no more than the tolerance: error x pixels per
    // unit <= 0.5. An error of 0.01 switches at 0.5 / 0.01 = 50 pixels per unit, so the cases sit
    // 1 percent to either side of such points.
    const float first = sphere->levels[0].error, second = sphere->levels[1].error, last = sphere->levels[2].error;
    for (const Case& c : {Case{INFINITY, sphere.get()}, Case{tolerance / first * 1.01f, sphere.get()},
                          Case{tolerance / first * 0.99f, sphere->levels[0].mesh.get()},
                          Case{tolerance / second * 0.99f, sphere->levels[1].mesh.get()},
                          Case{tolerance / last * 0.99f, sphere->levels[2].mesh.get()}, Case{0, sphere->levels[2].mesh.get()}}) {
        EXPECT_EQ(detailLevel(sphere, c.pixelsPerUnit, tolerance).get(), c.expected) << c.pixelsPerUnit << " pixels per unit";
    }
    const auto cube = makeCube();
    // Returned as it is even at 0 pixels per unit, where the sphere gives its coarsest level.
    EXPECT_EQ(detailLevel(cube, 0, tolerance).get(), cube.get());
}

// A renderer hands over the level its distance and size call for; a list without a viewer
// (pixelAngle 0) always gets the full mesh.
TEST(DetailLevel, RendererPicksByDistanceAndScale) {
    World world;
    registerRenderComponents(world.registry());
    registerPrimitiveMeshes(world.assets());
    const auto sphere = world.assets().get<MeshData>("sphere");
    GameObject& object = world.createObject("Ball");
    auto& renderer = object.addComponent<MeshRenderer>();
    renderer.mesh = sphere;

    const float pixelAngle = 2 * std::tan(glm::radians(30.0f)) / 720; // 60 degrees over 720 pixels
    // At distance d one unit covers 1 / (d x pixelAngle) pixels. Setting that equal to tolerance /
    // error and solving for d gives this. With an error of 0.01 and a tolerance of 0.5 it would be
    // about 12.5 m.
    const float switchDistance = 1 / (DrawList::detailTolerance / sphere->levels[0].error * pixelAngle);
    struct Case {
        float distance, scale, angle;
        const MeshData* expected;
    };
    for (const Case& c : {Case{switchDistance * 0.9f, 1, pixelAngle, sphere.get()},
                          Case{switchDistance * 1.1f, 1, pixelAngle, sphere->levels[0].mesh.get()},
                          Case{switchDistance * 1.1f, 2, pixelAngle, sphere.get()},
                          Case{switchDistance * 1000, 1, 0, sphere.get()}}) {
        // Scaling by 2 doubles the error in metres and so the switching distance too, which is why
        // 1.1 times the distance still gets the full mesh in that case.
        object.transform().setLocalScale(Vec3(c.scale));
        // The distance counts to the nearest point of the ball's box.
        object.transform().setPosition({0, 0, c.distance + 0.5f * c.scale});
        // A fresh list for each case, so the single draw found below belongs to this case.
        DrawList list;
        list.pixelAngle = c.angle;
        renderer.collectDraws(list, Frustum());
        ASSERT_EQ(list.meshes.size(), 1u);
        EXPECT_EQ(list.meshes[0].mesh.get(), c.expected) << "at " << c.distance << " m, scale " << c.scale;
    }
}

// Shadow casters: a box outside the view still shadows it when the light carries its shadow in.
TEST(FrustumSweep, KeepsWhatCanShadowTheVolume) {
    const Mat4 view = glm::lookAtLH(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    // At z = 20 the view reaches 20 x tan(30) = 11.5 up, and at the far end 28.9, so a box at
    // height 60 is outside at any depth.
    const Frustum frustum(glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.5f, 50.0f) * view);
    const Bounds above = Bounds::around({0, 60, 20}, Vec3(1));
    const Bounds behind = Bounds::around({0, 0, -20}, Vec3(1));
    EXPECT_FALSE(frustum.intersects(above));
    // Moving down from y = 60 at z = 20 crosses the view. Moving up leads away from it, and moving
    // sideways stays at height 60.
    EXPECT_TRUE(frustum.intersectsSwept(above, {0, -1, 0}));
    EXPECT_FALSE(frustum.intersectsSwept(above, {0, 1, 0}));
    EXPECT_FALSE(frustum.intersectsSwept(above, {1, 0, 0}));
    // The box behind the viewer enters only when the light travels forwards; straight down it
    // stays at z = -20.
    EXPECT_TRUE(frustum.intersectsSwept(behind, {0, 0, 1}));
    EXPECT_FALSE(frustum.intersectsSwept(behind, {0, -1, 0}));
    // A box already inside is kept whichever way the light goes.
    EXPECT_TRUE(frustum.intersectsSwept(Bounds::around({0, 0, 20}, Vec3(1)), {0, 1, 0}));
}

} // namespace
