#include "engine/render/Terrain.h"

#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Terrain::colorForHeight(float height) const {
    size_t stops = std::min(colorHeights.size(), heightColors.size());
    if (stops == 0) return Color::white();
    if (height <= colorHeights[0]) return heightColors[0];
    for (size_t k = 1; k < stops; ++k) {
        if (height > colorHeights[k]) continue;
        float span = colorHeights[k] - colorHeights[k - 1];
        float t = span > 0 ? (height - colorHeights[k - 1]) / span : 1;
        const Color &a = heightColors[k - 1], &b = heightColors[k];
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    }
    return heightColors[stops - 1];
}

void Terrain::refresh() const {
    if (!heightfield || heightfield->resolution < 2) {
        chunks_.clear();
        builtFrom_ = nullptr;
        return;
    }
    if (builtFrom_ == heightfield.get() && builtRevision_ == heightfield->revision) return;
    chunks_.clear();
    const Heightfield& field = *heightfield;
    const int last = field.resolution - 1;
    const int step = std::max(2, chunkSamples) - 1;
    const float cellX = field.size.x / last, cellZ = field.size.z / last;
    for (int j0 = 0; j0 < last; j0 += step) {
        for (int i0 = 0; i0 < last; i0 += step) {
            Chunk chunk;
            chunk.firstColumn = i0;
            chunk.firstRow = j0;
            chunk.lastColumn = std::min(i0 + step, last);
            chunk.lastRow = std::min(j0 + step, last);
            // The bounds of the vertices the mesh will have, from the samples alone.
            float low = field.at(i0, j0), high = low;
            for (int j = j0; j <= chunk.lastRow; ++j)
                for (int i = i0; i <= chunk.lastColumn; ++i) {
                    low = std::min(low, field.at(i, j));
                    high = std::max(high, field.at(i, j));
                }
            chunk.localBounds = {{i0 * cellX, low, j0 * cellZ}, {chunk.lastColumn * cellX, high, chunk.lastRow * cellZ}};
            chunks_.push_back(std::move(chunk));
        }
    }
    builtFrom_ = heightfield.get();
    builtRevision_ = heightfield->revision;
}

std::shared_ptr<MeshData> Terrain::buildChunkMesh(const Chunk& chunk) const {
    const Heightfield& field = *heightfield;
    const int last = field.resolution - 1;
    const float cellX = field.size.x / last, cellZ = field.size.z / last;
    const float tiling = textureTiling > 0 ? textureTiling : 1;
    const int columns = chunk.lastColumn - chunk.firstColumn + 1, rows = chunk.lastRow - chunk.firstRow + 1;
    auto built = std::make_shared<MeshData>();
    MeshData& mesh = *built;
    const size_t vertices = size_t(columns) * rows;
    mesh.positions.reserve(vertices);
    mesh.normals.reserve(vertices);
    mesh.uvs.reserve(vertices);
    mesh.colors.reserve(vertices);
    mesh.indices.reserve(size_t(columns - 1) * (rows - 1) * 6);
    for (int j = chunk.firstRow; j <= chunk.lastRow; ++j) {
        for (int i = chunk.firstColumn; i <= chunk.lastColumn; ++i) {
            float x = i * cellX, z = j * cellZ, h = field.at(i, j);
            mesh.positions.push_back({x, h, z});
            mesh.normals.push_back(field.normal(x, z));
            mesh.uvs.push_back({x / tiling, z / tiling});
            Color c = colorForHeight(h);
            mesh.colors.push_back({c.r, c.g, c.b, c.a});
        }
    }
    // Clockwise seen from above, as the plane primitive.
    for (int j = 0; j < rows - 1; ++j) {
        for (int i = 0; i < columns - 1; ++i) {
            uint32_t bottomLeft = j * columns + i, topLeft = (j + 1) * columns + i;
            mesh.indices.insert(mesh.indices.end(), {bottomLeft, topLeft, topLeft + 1, bottomLeft, topLeft + 1, bottomLeft + 1});
        }
    }
    mesh.cpuCopy = CpuCopy::ReleasedAfterUpload;
    ++mesh.revision;
    return built;
}

size_t Terrain::chunkCount() const {
    refresh();
    return chunks_.size();
}

size_t Terrain::builtChunkCount() const {
    return size_t(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& chunk) { return chunk.mesh != nullptr; }));
}

bool Terrain::worldBounds(Bounds& out) const {
    if (!heightfield || heightfield->resolution < 2) return false;
    if (boundsFrom_ != heightfield.get() || boundsRevision_ != heightfield->revision) {
        heightRange_ = {heightfield->minHeight(), heightfield->maxHeight()};
        boundsFrom_ = heightfield.get();
        boundsRevision_ = heightfield->revision;
    }
    // Terrain follows its object's position only, never its rotation or scale.
    Vec3 origin = transform().position();
    out = {origin + Vec3(0, heightRange_.x, 0), origin + Vec3(heightfield->size.x, heightRange_.y, heightfield->size.z)};
    return true;
}

std::shared_ptr<Material> Terrain::drawnMaterial() const {
    if (material) return material;
    if (!colorMaterial_) colorMaterial_ = std::make_shared<Material>(ShaderKind::Lit);
    colorMaterial_->setColor(color);
    colorMaterial_->texture = texture;
    return colorMaterial_;
}

void Terrain::collectDraws(DrawList& list, const Frustum& view) const {
    refresh();
    const Vec3 origin = transform().position();
    const Mat4 model = glm::translate(Mat4(1), origin);
    auto shared = drawnMaterial();
    for (Chunk& chunk : chunks_) {
        Bounds bounds{chunk.localBounds.min + origin, chunk.localBounds.max + origin};
        if (!view.intersects(bounds)) continue;
        if (!chunk.mesh) chunk.mesh = buildChunkMesh(chunk);
        list.meshes.push_back({chunk.mesh, shared, model, bounds, castShadows, receiveShadows});
    }
}

void Terrain::describe(Registry& registry) {
    registry.add<Terrain>("Terrain")
        .field("heightfield", &Terrain::heightfield)
        .field("material", &Terrain::material)
        .field("color", &Terrain::color)
        .field("texture", &Terrain::texture)
        .field("colorHeights", &Terrain::colorHeights)
        .field("heightColors", &Terrain::heightColors)
        .field("textureTiling", &Terrain::textureTiling)
        .field("chunkSamples", &Terrain::chunkSamples)
        .field<bool>("castShadows", &Terrain::castShadows)
        .field<bool>("receiveShadows", &Terrain::receiveShadows);
}

} // namespace engine
