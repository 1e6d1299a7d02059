/*
 * Checks the geometry of the built-in primitive meshes, with no world or renderer involved. One
 * parameterised test builds each listed primitive, checks that its arrays agree in size, then its
 * extent, then that its indices stay in range, and last that its triangles face outwards. Two
 * separate tests cover recalculated normals on the cube and the side the quad faces.
 */
#include "engine/geometry/MeshData.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

struct PrimitiveCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char* name;
    std::function<std::shared_ptr<MeshData>()> make;
    Vec3 expectedMin, expectedMax;
};

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveMeshTest, HasDeclaredExtentAndFrontFacesWoundClockwise) {
    auto mesh = GetParam().make();
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
    ASSERT_EQ(mesh->uvs.size(), mesh->positions.size());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->boundsMin()[axis], GetParam().expectedMin[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(mesh->boundsMax()[axis], GetParam().expectedMax[axis], 1e-4f) << "axis " << axis;
    }
    // Asserted before the winding loop, which reads positions and normals through these indices.
    for (uint32_t index : mesh->indices) ASSERT_LT(index, mesh->positions.size());
    // Clockwise from the front in a left-handed space: the plain cross product points outwards.
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], c = mesh->indices[t + 2];
        Vec3 face = glm::cross(mesh->positions[b] - mesh->positions[a], mesh->positions[c] - mesh->positions[a]);
        // The sum stands for the outward direction; for the quad it is (0, 0, -3). A triangle
        // without area has a zero cross product and fails the strict comparison below.
        Vec3 vertexNormals = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
        ASSERT_GT(glm::dot(face, vertexNormals), 0) << "triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveMeshTest,
    ::testing::Values(PrimitiveCase{"cube", [] { return makeCube(); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"sphere", [] { return makeSphere(); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"cylinder", [] { return makeCylinder(); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      PrimitiveCase{"plane", [] { return makePlane(); }, {-5, 0, -5}, {5, 0, 5}},
                      PrimitiveCase{"quad", [] { return makeQuad(); }, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshDataTest, RecalculatedNormalsMatchTheBuiltOnesAndBumpTheRevision) {
    auto mesh = makeCube();
    // A copy, because recalculateNormals overwrites the mesh's own array.
    auto built = mesh->normals;
    uint64_t before = mesh->revision;
    mesh->recalculateNormals();
    EXPECT_GT(mesh->revision, before);
    for (size_t v = 0; v < built.size(); ++v) EXPECT_NEAR(glm::dot(built[v], mesh->normals[v]), 1.0f, 1e-5f) << v;
}

TEST(MeshDataTest, QuadFacesTowardsMinusZ) {
    auto quad = makeQuad();
    for (const Vec3& normal : quad->normals) EXPECT_EQ(normal, Vec3(0, 0, -1));
}

} // namespace
