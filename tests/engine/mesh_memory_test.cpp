/*
 * Checks how long triangle data stays in memory and how much of it is made. One test drops a
 * mesh's arrays and shows that its counts and bounds outlive them. The terrain tests fill a
 * heightfield, hand it to a Terrain and call collectDraws with a view; the draws and
 * builtChunkCount then tell which chunks have a mesh and how fine it is. World frames are the
 * clock for letting chunks go, so the order of steps matters there.
 */
#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/Terrain.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(MeshCpuCopy, ReleasedArraysLeaveTheCountsAndBoundsUntilTheMeshIsRefilled) {
    auto mesh = makeSphere();
    const Vec3 low = mesh->boundsMin(), high = mesh->boundsMax();
    const size_t vertices = mesh->vertexCount(), triangles = mesh->triangleCount();
    ASSERT_GT(triangles, 0u);
    const MeshData whole = *mesh;

    mesh->releaseCpuCopy();
    EXPECT_FALSE(mesh->holdsCpuCopy());
    // Capacity rather than size, because a cleared vector has size 0 and still keeps its memory.
    for (size_t capacity : {mesh->positions.capacity(), mesh->normals.capacity(), mesh->uvs.capacity(),
                            mesh->colors.capacity(), mesh->indices.capacity()})
        EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(mesh->vertexCount(), vertices);
    EXPECT_EQ(mesh->triangleCount(), triangles);
    EXPECT_EQ(mesh->boundsMin(), low);
    EXPECT_EQ(mesh->boundsMax(), high);
    EXPECT_EQ(mesh->levels.size(), whole.levels.size()) << "the coarser levels are meshes of their own";
    mesh->releaseCpuCopy(); // a second release changes nothing
    EXPECT_EQ(mesh->triangleCount(), triangles);

    // Filled again and moved on a revision: the new arrays count.
    mesh->positions = {{0, 0, 0}, {0, 2, 0}, {3, 0, 0}};
    mesh->indices = {0, 1, 2};
    ++mesh->revision;
    EXPECT_TRUE(mesh->holdsCpuCopy());
    EXPECT_EQ(mesh->vertexCount(), 3u);
    EXPECT_EQ(mesh->triangleCount(), 1u);
    EXPECT_EQ(mesh->boundsMax(), Vec3(3, 2, 0));
    EXPECT_TRUE(whole.holdsCpuCopy()) << "a copy taken before keeps its own arrays";
    EXPECT_EQ(whole.positions.size(), vertices);
}

// A heightfield of 2 x 2 chunks rising along x; chunks are built only once in view, and let go
// when long out of it.
TEST(TerrainChunks, AreBuiltWhenFirstInViewWithinTheBoundsWorkedOutBeforeAndLetGoLongOutOfView) {
    World world;
    registerRenderComponents(world.registry());
    auto field = std::make_shared<Heightfield>();
    // 129 samples over 128 metres stand 1 metre apart; at 64 cells a chunk that makes 2 chunks a
    // side.
    field->resize(129, {128, 0, 128});
    // Row 100 is a ridge 3 metres high inside the second row of chunks, so their tops are 9.4 and
    // 15.8 where the first row has 6.4 and 12.8. Bounds taken from the chunk corners alone would
    // miss it.
    for (int j = 0; j < 129; ++j)
        for (int i = 0; i < 129; ++i) field->at(i, j) = i * 0.1f + (j == 100 ? 3.0f : 0.0f);
    GameObject& ground = world.createObject("Terrain");
    // Off the origin, so local and world bounds differ. The first chunk covers x 10 to 74 and z 20
    // to 84, and the corner view takes in only x 10 to 20 and z 20 to 30 of it.
    ground.transform().setPosition({10, 0, 20});
    auto& terrain = ground.addComponent<Terrain>();
    terrain.heightfield = field;
    ASSERT_EQ(terrain.chunkCount(), 4u);
    EXPECT_EQ(terrain.builtChunkCount(), 0u);

    // Looking straight down at the near corner, +z up the view.
    const Frustum cornerView(glm::orthoLH_NO(10.f, 20.f, 20.f, 30.f, -100.f, 100.f) *
                             glm::lookAtLH(Vec3(0, 50, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)));
    const Frustum everywhere(glm::orthoLH_NO(-1000.f, 1000.f, -1000.f, 1000.f, -1000.f, 1000.f));
    DrawList corner;
    terrain.collectDraws(corner, cornerView);
    ASSERT_EQ(corner.meshes.size(), 1u);
    EXPECT_EQ(terrain.builtChunkCount(), 1u);

    DrawList everything;
    terrain.collectDraws(everything, everywhere);
    ASSERT_EQ(everything.meshes.size(), 4u);
    EXPECT_EQ(terrain.builtChunkCount(), 4u);
    EXPECT_EQ(everything.meshes[0].mesh, corner.meshes[0].mesh) << "built once";
    for (const MeshDraw& draw : everything.meshes) {
        EXPECT_EQ(draw.mesh->cpuCopy, CpuCopy::ReleasedAfterUpload) << "the heightfield is the lasting copy";
        // The chunk's box, worked out before its mesh, holds the mesh and its curtains.
        const Vec3 low = draw.mesh->boundsMin() + Vec3(10, 0, 20), high = draw.mesh->boundsMax() + Vec3(10, 0, 20);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(draw.bounds.min[axis], low[axis] + 1e-4f);
            EXPECT_GE(draw.bounds.max[axis], high[axis] - 1e-4f);
        }
        // The top must fit closely as well; a box that is merely large enough would pass the two
        // checks above.
        EXPECT_NEAR(draw.bounds.max.y, high.y, 1e-4f);
    }

    // Out of every view for a while, a chunk lets its mesh go; seen again, it is built anew.
    for (uint64_t frame = 0; frame < Terrain::keepUnseenFrames; ++frame) {
        world.runFrames(1);
        DrawList view;
        terrain.collectDraws(view, cornerView);
    }
    EXPECT_EQ(terrain.builtChunkCount(), 4u) << "kept while it may be looked at again";
    // The loop left three chunks unseen for keepUnseenFrames frames, which still keeps them; two
    // more frames go past the limit.
    world.runFrames(2);
    DrawList view;
    terrain.collectDraws(view, cornerView);
    EXPECT_EQ(terrain.builtChunkCount(), 1u) << "only the chunk still in view";
    EXPECT_EQ(view.meshes[0].mesh, corner.meshes[0].mesh) << "drawn all along, never built again";
    DrawList again;
    terrain.collectDraws(again, everywhere);
    ASSERT_EQ(again.meshes.size(), 4u);
    EXPECT_EQ(terrain.builtChunkCount(), 4u);
}

} // namespace

namespace {

// Rolling ground of 4 x 4 chunks: near chunks drawn in full, far ones from fewer samples with
// curtains below their inner edges.
TEST(TerrainChunks, FarChunksTakeFewerSamplesNearOnesAllOfThem) {
    World world;
    registerRenderComponents(world.registry());
    auto field = std::make_shared<Heightfield>();
    field->resize(257, {256, 0, 256});
    for (int j = 0; j < 257; ++j)
        for (int i = 0; i < 257; ++i) field->at(i, j) = 3 * std::sin(i * 0.07f) * std::cos(j * 0.05f);
    auto& terrain = world.createObject("Terrain").addComponent<Terrain>();
    terrain.heightfield = field;
    const Frustum everywhere(glm::orthoLH_NO(-5000.f, 5000.f, -5000.f, 5000.f, -5000.f, 5000.f));
    // The frustum is the same for each call, so only the eye and the pixel angle can change the
    // counts. They come back in draw order, where index 0 is the chunk at the terrain's origin.
    auto trianglesSeenFrom = [&](Vec3 eye, float pixelAngle) {
        DrawList list;
        list.eye = eye;
        list.pixelAngle = pixelAngle;
        terrain.collectDraws(list, everywhere);
        std::vector<size_t> counts;
        for (const MeshDraw& draw : list.meshes) counts.push_back(draw.mesh->triangleCount());
        return counts;
    };
    constexpr size_t full = 64 * 64 * 2;
    constexpr float pixelAngle = 0.0016f; // 60 degrees over 720 pixels

    constexpr size_t curtains = 4 * 64 * 2; // at most, one a side
    for (size_t count : trianglesSeenFrom({128, 10, 128}, 0)) {
        EXPECT_GE(count, full) << "no pixel size: all in full";
        EXPECT_LE(count, full + curtains);
    }
    const auto near = trianglesSeenFrom({32, 10, 32}, pixelAngle);
    ASSERT_EQ(near.size(), 16u);
    EXPECT_GE(near[0], full) << "the chunk under the eye";
    // At 20000 metres a pixel spans about 32 metres (20000 * 0.0016), far more than the height of
    // the waves.
    const auto far = trianglesSeenFrom({128, 50, -20000}, pixelAngle);
    for (size_t count : far) {
        // A quarter of the samples each way leaves 16 * 16 * 2 = 512 triangles, which is full /
        // 16, so what lies above that is curtain. Every second sample would give 2048, over the
        // limit of full / 8 = 1024.
        EXPECT_LT(count, full / 8) << "every fourth sample";
        EXPECT_GT(count, full / 16) << "with its curtains";
    }
}

} // namespace
