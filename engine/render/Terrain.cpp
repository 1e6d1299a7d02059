/*
 * Draws a heightfield as a grid of chunks, each with its own mesh per level of detail, built when
 * first drawn. refresh() cuts the field into chunks and measures how far each coarser level strays
 * from the full heights. Those errors serve twice: levelFor() picks the coarsest level that still
 * looks right from them, and they set the depth of the curtains that hide gaps between neighbours
 * at different levels. collectDraws() ties it together: refresh, drop old meshes, then cull,
 * choose a level and build for each chunk. The chunk table and meshes are caches that const
 * methods change.
 */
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

// Blends linearly between the two stops around the height and holds the end colours outside them.
// With stops at 0 and 10, a height of 4 gives t = 0.4, so 60% of the lower colour and 40% of the
// upper. The stops need ascending heights, and entries without a partner in the other list are
// ignored.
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

namespace {

// Samples a level of `stride` keeps from `first` to `last`: every stride-th, and the last.
template <class Visit>
void eachKept(int first, int last, int stride, Visit visit) {
    // The last sample is kept even when the stride does not reach it: 0 to 10 by 4 visits 0, 4, 8,
    // 10. Without it a coarse chunk would stop short of its neighbour.
    for (int k = first; k < last; k += stride) visit(k);
    visit(last);
}

// Each level doubles the spacing: level 0 keeps every sample, level 3 every eighth.
int strideOf(int level) { return 1 << level; }

} // namespace

// The largest vertical gap, in the field's height units, between the samples and the surface this
// level draws. It walks the same cells buildChunkMesh() makes, the last ones cut short at the
// chunk's edge.
float Terrain::levelError(const Chunk& chunk, int level) const {
    // The coarse cells split along the same diagonal as the full ones (bottom left to top right).
    const Heightfield& field = *heightfield;
    const int stride = strideOf(level);
    float worst = 0;
    for (int ra = chunk.firstRow; ra < chunk.lastRow; ra += stride) {
        const int rb = std::min(ra + stride, chunk.lastRow);
        for (int ca = chunk.firstColumn; ca < chunk.lastColumn; ca += stride) {
            const int cb = std::min(ca + stride, chunk.lastColumn);
            const float bl = field.at(ca, ra), tl = field.at(ca, rb), tr = field.at(cb, rb), br = field.at(cb, ra);
            for (int j = ra; j <= rb; ++j)
                for (int i = ca; i <= cb; ++i) {
                    const float u = float(i - ca) / float(cb - ca), v = float(j - ra) / float(rb - ra);
                    // Picks the triangle the sample falls in, then interpolates its three corners.
                    // With bl 0, tl 2, tr 4 and u 0.25, v 0.75 the upper left one applies: 0 +
                    // 0.75 * 2 + 0.25 * 2 = 2. The split must stay the same as in
                    // buildChunkMesh()'s indices.
                    const float drawn = v >= u ? bl + v * (tl - bl) + u * (tr - tl) : bl + u * (br - bl) + v * (tr - br);
                    worst = std::max(worst, std::abs(drawn - field.at(i, j)));
                }
        }
    }
    // Under a millimetre is rounding: a plane's coarser levels lie on it.
    return worst < 1e-3f ? 0 : worst;
}

void Terrain::refresh() const {
    // Fewer than two samples a side leave no cell to draw, and the cell sizes below would divide
    // by zero.
    if (!heightfield || heightfield->resolution < 2) {
        chunks_.clear();
        builtFrom_ = nullptr;
        return;
    }
    // Heights edited in place are noticed only through a new revision, as the pointer stays the
    // same.
    if (builtFrom_ == heightfield.get() && builtRevision_ == heightfield->revision) return;
    chunks_.clear();
    const Heightfield& field = *heightfield;
    const int last = field.resolution - 1;
    // Cells per chunk, one less than its samples, because neighbours share their edge samples.
    // With resolution 100 and chunkSamples 33, last is 99 and step 32, so across is 130 / 32 = 4
    // and the fourth chunk covers only samples 96 to 99.
    const int step = std::max(2, chunkSamples) - 1;
    const float cellX = field.size.x / last, cellZ = field.size.z / last;
    const int across = (last + step - 1) / step;
    for (int j0 = 0; j0 < last; j0 += step) {
        for (int i0 = 0; i0 < last; i0 += step) {
            Chunk chunk;
            chunk.firstColumn = i0;
            chunk.firstRow = j0;
            chunk.lastColumn = std::min(i0 + step, last);
            chunk.lastRow = std::min(j0 + step, last);
            // Order: low x, high x, low z, high z, true where another chunk adjoins.
            // buildChunkMesh() reads the flags by the same indices.
            chunk.innerEdge[0] = i0 > 0;
            chunk.innerEdge[1] = chunk.lastColumn < last;
            chunk.innerEdge[2] = j0 > 0;
            chunk.innerEdge[3] = chunk.lastRow < last;
            for (int level = 1; level < detailLevels; ++level) chunk.error[level] = levelError(chunk, level);
            // Taken over all samples, so the box holds each level, whose vertices are a subset of
            // them.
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
    // Two neighbours at any levels part by at most the sum of their errors: the curtain spans it.
    auto worstError = [](const Chunk& c) { return *std::max_element(std::begin(c.error), std::end(c.error)); };
    const int rows = int(chunks_.size()) / across;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < across; ++column) {
            Chunk& chunk = chunks_[size_t(row * across + column)];
            // The search covers the surrounding chunks, diagonal ones too, and the chunk itself.
            // An own error of 0.5 beside a worst of 2 gives a curtain of 2.5; if all are 0 there
            // is no curtain.
            float neighbours = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr, c = column + dc;
                    if (r >= 0 && r < rows && c >= 0 && c < across) neighbours = std::max(neighbours, worstError(chunks_[size_t(r * across + c)]));
                }
            chunk.curtain = neighbours > 0 ? worstError(chunk) + neighbours : 0;
            // Lowered so the box used for culling also holds the curtain.
            chunk.localBounds.min.y -= chunk.curtain;
        }
    builtFrom_ = heightfield.get();
    builtRevision_ = heightfield->revision;
}

// Vertices are in the terrain's space, not the chunk's, so all chunks share one model matrix. The
// grid comes first, row by row, and curtain vertices follow, which lets the edge helpers find grid
// vertices by row and column.
std::shared_ptr<MeshData> Terrain::buildChunkMesh(const Chunk& chunk, int level) const {
    const Heightfield& field = *heightfield;
    const int last = field.resolution - 1;
    const float cellX = field.size.x / last, cellZ = field.size.z / last;
    const float tiling = textureTiling > 0 ? textureTiling : 1;
    const int stride = strideOf(level);
    std::vector<int> columnSamples, rowSamples;
    eachKept(chunk.firstColumn, chunk.lastColumn, stride, [&](int i) { columnSamples.push_back(i); });
    eachKept(chunk.firstRow, chunk.lastRow, stride, [&](int j) { rowSamples.push_back(j); });
    const int columns = int(columnSamples.size()), rows = int(rowSamples.size());
    auto built = std::make_shared<MeshData>();
    MeshData& mesh = *built;
    auto addVertex = [&](int i, int j, float drop) {
        const float x = i * cellX, z = j * cellZ, h = field.at(i, j);
        mesh.positions.push_back({x, h - drop, z});
        // Taken from the field and not from this level's triangles, so neighbours at different
        // levels get the same normal at a shared sample.
        mesh.normals.push_back(field.normal(x, z));
        mesh.uvs.push_back({x / tiling, z / tiling});
        const Color c = colorForHeight(h);
        mesh.colors.push_back({c.r, c.g, c.b, c.a});
    };
    for (int j : rowSamples)
        for (int i : columnSamples) addVertex(i, j, 0);
    // Clockwise seen from above, as the plane primitive.
    for (int j = 0; j < rows - 1; ++j) {
        for (int i = 0; i < columns - 1; ++i) {
            uint32_t bottomLeft = j * columns + i, topLeft = (j + 1) * columns + i;
            mesh.indices.insert(mesh.indices.end(), {bottomLeft, topLeft, topLeft + 1, bottomLeft, topLeft + 1, bottomLeft + 1});
        }
    }
    // Curtains: each inner edge copied `curtain` lower and joined to it, facing out of the chunk.
    auto curtainAlong = [&](const std::vector<uint32_t>& edge, Vec3 outward) {
        // The copy of edge[k] lands at below + k, which the indices below rely on.
        const auto below = uint32_t(mesh.positions.size());
        for (uint32_t v : edge) {
            mesh.positions.push_back(mesh.positions[v] - Vec3(0, chunk.curtain, 0));
            mesh.normals.push_back(mesh.normals[v]);
            mesh.uvs.push_back(mesh.uvs[v]);
            mesh.colors.push_back(mesh.colors[v]);
        }
        for (uint32_t k = 0; k + 1 < edge.size(); ++k) {
            const uint32_t a = edge[k], b = edge[k + 1], c = below + k + 1, d = below + k;
            // Clockwise seen from outside (left-handed): the front's normal is (b - a) x (c - a).
            const Vec3 front = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            // Edges run towards rising x or z whichever side they are on, so the winding has to be
            // chosen per side. Along the low x edge the cross product points to +x, into the
            // chunk, and the second order is used; along the high x edge the first one fits.
            if (glm::dot(front, outward) >= 0) mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
            else mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
        }
    };
    auto rowEdge = [&](int j) {
        std::vector<uint32_t> edge;
        for (int i = 0; i < columns; ++i) edge.push_back(uint32_t(j * columns + i));
        return edge;
    };
    auto columnEdge = [&](int i) {
        std::vector<uint32_t> edge;
        for (int j = 0; j < rows; ++j) edge.push_back(uint32_t(j * columns + i));
        return edge;
    };
    if (chunk.curtain > 0) {
        if (chunk.innerEdge[0]) curtainAlong(columnEdge(0), {-1, 0, 0});
        if (chunk.innerEdge[1]) curtainAlong(columnEdge(columns - 1), {1, 0, 0});
        if (chunk.innerEdge[2]) curtainAlong(rowEdge(0), {0, 0, -1});
        if (chunk.innerEdge[3]) curtainAlong(rowEdge(rows - 1), {0, 0, 1});
    }
    mesh.cpuCopy = CpuCopy::ReleasedAfterUpload;
    ++mesh.revision;
    return built;
}

// Measures from the eye to the nearest point of the box, so no part of the chunk is closer than
// assumed. An eye inside the box, or a list without a pixel angle, gets full detail.
int Terrain::levelFor(const Chunk& chunk, const Bounds& bounds, const DrawList& list) const {
    if (list.pixelAngle <= 0) return 0;
    const float distance = glm::length(list.eye - glm::clamp(list.eye, bounds.min, bounds.max));
    if (distance <= 0) return 0;
    // At distance 100 and 0.001 radians per pixel a metre covers 10 pixels, so an error of 0.05
    // shows as half a pixel.
    const float pixelsPerMetre = 1 / (distance * list.pixelAngle);
    // Stops at the first level over the tolerance, even if a coarser one happens to have a smaller
    // error.
    int level = 0;
    while (level + 1 < detailLevels && chunk.error[level + 1] * pixelsPerMetre <= DrawList::detailTolerance) ++level;
    return level;
}

size_t Terrain::chunkCount() const {
    refresh();
    return chunks_.size();
}

// Counts chunks holding a mesh at one level or more, as the last refresh left them; it does not
// refresh by itself.
size_t Terrain::builtChunkCount() const {
    return size_t(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& chunk) {
        return std::any_of(std::begin(chunk.meshes), std::end(chunk.meshes), [](const auto& mesh) { return mesh != nullptr; });
    }));
}

bool Terrain::worldBounds(Bounds& out) const {
    if (!heightfield || heightfield->resolution < 2) return false;
    // The height range is cached apart from the chunk table, so asking for bounds does not cut the
    // field into chunks.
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

// An assigned material wins, and color and texture then have no effect. Otherwise one lit material
// is made once and updated on each call, so changes to either show at the next draw.
std::shared_ptr<Material> Terrain::drawnMaterial() const {
    if (material) return material;
    if (!colorMaterial_) colorMaterial_ = std::make_shared<Material>(ShaderKind::Lit);
    colorMaterial_->setColor(color);
    colorMaterial_->texture = texture;
    return colorMaterial_;
}

void Terrain::dropUnseenMeshes(uint64_t frame) const {
    // collectDraws() can run several times in a frame, once per view; only the first call sweeps.
    if (frame == sweptInFrame_) return;
    sweptInFrame_ = frame;
    // Age is kept per level, so a chunk in constant view still loses the meshes of levels it no
    // longer uses.
    for (Chunk& chunk : chunks_)
        for (int level = 0; level < detailLevels; ++level)
            if (chunk.meshes[level] && frame - chunk.drawnInFrame[level] > keepUnseenFrames) chunk.meshes[level].reset();
}

void Terrain::collectDraws(DrawList& list, const Frustum& view) const {
    refresh();
    const uint64_t frame = world().time().frameCount();
    dropUnseenMeshes(frame);
    const Vec3 origin = transform().position();
    const Mat4 model = glm::translate(Mat4(1), origin);
    auto shared = drawnMaterial();
    for (Chunk& chunk : chunks_) {
        Bounds bounds{chunk.localBounds.min + origin, chunk.localBounds.max + origin};
        if (!view.intersects(bounds)) continue;
        const int level = levelFor(chunk, bounds, list);
        // A reference to the chunk's slot, so a mesh built here is stored for later views and
        // frames.
        std::shared_ptr<MeshData>& mesh = chunk.meshes[level];
        if (!mesh) mesh = buildChunkMesh(chunk, level);
        chunk.drawnInFrame[level] = frame;
        MeshDraw& draw = list.meshes.emplace_back();
        draw.mesh = mesh;
        draw.material = shared;
        draw.model = model;
        draw.bounds = bounds;
        draw.castShadows = castShadows;
        draw.receiveShadows = receiveShadows;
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
