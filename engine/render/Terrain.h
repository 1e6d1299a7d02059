#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace engine {

class Heightfield;
class Material;
class MeshData;
class Registry;
class Texture;

// Draws a heightfield from the object's position (sample (0, 0) there), in square chunks so
// only the parts in view are drawn. A far chunk takes every second or fourth sample where that
// strays from the full surface by less than the draw list's detail tolerance on screen; chunks
// hang short curtains below their inner edges so neighbours at other levels leave no gap. A
// chunk's mesh for a level is built the first time it is drawn and keeps only its GPU copy once
// uploaded (the heightfield is the lasting copy); one not drawn for `keepUnseenFrames` frames is
// let go, so a long drive over a large map holds only the chunks about the way it is on. Vertex colour may follow height: `colorHeights[k]` metres
// take `heightColors[k]`, blended in between; the material (or `color` and `texture`) multiplies it.
class Terrain : public Renderer {
public:
    std::shared_ptr<Heightfield> heightfield;
    std::shared_ptr<Material> material;
    Color color = Color::white();
    std::shared_ptr<Texture> texture; // without a material: tiled every textureTiling metres
    std::vector<float> colorHeights;
    std::vector<Color> heightColors;
    float textureTiling = 10;    // metres per texture repeat
    int chunkSamples = 65;       // samples per chunk side

    Terrain() { castShadows = false; }

    bool worldBounds(Bounds& out) const override;
    void collectDraws(DrawList& list, const Frustum& view) const override;
    // Rebuilds the chunk meshes if the heightfield changed since the last build.
    void refresh() const;
    size_t chunkCount() const;
    // Chunks with a mesh built for some level, having been in view.
    size_t builtChunkCount() const;
    // Every sample, every second, every fourth.
    static constexpr int detailLevels = 3;
    // About five seconds: looking round and back finds the chunks still built.
    static constexpr uint64_t keepUnseenFrames = 300;

    static void describe(Registry& registry);

private:
    struct Chunk {
        int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0; // samples, inclusive
        Bounds localBounds;                                            // curtains included
        float error[detailLevels] = {};                               // metres off the samples
        float curtain = 0;                                             // metres below the edges
        bool innerEdge[4] = {};                                        // -x, +x, -z, +z
        std::shared_ptr<MeshData> meshes[detailLevels];               // null until drawn
        uint64_t drawnInFrame[detailLevels] = {};
    };
    // Lets go of the chunk meshes no view has drawn for keepUnseenFrames, once a frame.
    void dropUnseenMeshes(uint64_t frame) const;
    Color colorForHeight(float height) const;
    float levelError(const Chunk& chunk, int level) const;
    int levelFor(const Chunk& chunk, const Bounds& bounds, const DrawList& list) const;
    std::shared_ptr<MeshData> buildChunkMesh(const Chunk& chunk, int level) const;
    std::shared_ptr<Material> drawnMaterial() const;
    mutable std::vector<Chunk> chunks_;
    mutable uint64_t sweptInFrame_ = 0;
    mutable const Heightfield* builtFrom_ = nullptr;
    mutable uint64_t builtRevision_ = ~0ull;
    mutable std::shared_ptr<Material> colorMaterial_;
    mutable Vec2 heightRange_{0, 0};
    mutable const Heightfield* boundsFrom_ = nullptr;
    mutable uint64_t boundsRevision_ = ~0ull;
};

} // namespace engine
