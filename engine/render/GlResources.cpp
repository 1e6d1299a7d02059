/*
 * Turns CPU meshes and textures into GL objects on demand and keeps them in maps keyed by the
 * source's address. A get() compares the stored owner and revision with the caller's object and
 * uploads again, into the same GL names, when either differs. The caches hold their sources
 * weakly, so sweep() can find entries whose source has died and free their GL objects; the
 * destructors free what remains. The context that owns the names must be current for these calls,
 * destruction included.
 */
#include "engine/render/GlResources.h"

#include "engine/core/Log.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace engine {

namespace {

// 28 bytes: the normal in 10 bits a component (GL_INT_2_10_10_10_REV), the colour in bytes.
struct PackedVertex {
    float position[3];
    uint32_t normal;
    float uv[2];
    uint8_t color[4];
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A signed normalised 10-bit field: -1 is -511, 1 is 511.
uint32_t tenBits(float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f))) & 0x3ffu; }

// x sits in the lowest bits. The mask in tenBits stops a negative component's sign bits from
// spilling into its neighbours: -1 becomes 513 (0x201). The top two bits stay 0.
uint32_t packNormal(Vec3 n) { return tenBits(n.x) | tenBits(n.y) << 10 | tenBits(n.z) << 20; }

// The element buffer binding is part of the bound vertex array's state, so the caller must bind
// the mesh's own array first.
void uploadIndices(const MeshData& mesh, GpuMesh& gpu) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    // With 65536 vertices the highest index is 65535, which still fits 16 bits; one vertex more
    // needs 32.
    if (mesh.positions.size() <= std::numeric_limits<uint16_t>::max() + size_t(1)) {
        const std::vector<uint16_t> narrow(mesh.indices.begin(), mesh.indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * sizeof(uint16_t)), narrow.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_INT;
    }
    gpu.indexCount = GLsizei(mesh.indices.size());
}

template <class Map, class Release>
void dropExpired(Map& entries, Release release) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.source.expired()) {
            // Release comes before the erase, which destroys the entry and the GL names in it.
            release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, entry] : entries_) release(entry.gpu);
}

// The mesh must not be null. The returned reference survives later insertions, as unordered_map
// does not move its elements, but not a sweep() that drops the entry.
const GpuMesh& GlMeshCache::get(const std::shared_ptr<MeshData>& mesh) {
    Entry& entry = entries_[mesh.get()];
    // A new mesh may reuse the address of one that is gone: compare owners, not just pointers.
    bool sameSource = entry.source.lock() == mesh;
    // A new entry has an empty source, so it never matches here, even when the mesh's revision is
    // 0.
    if (sameSource && entry.revision == mesh->revision) return entry.gpu;
    entry.source = mesh;
    entry.revision = mesh->revision;
    if (!mesh->holdsCpuCopy()) {
        // Another context, or this one made again: the arrays are gone and nothing can be drawn.
        Log::error("a mesh whose arrays were let go after its upload is drawn in another GL context: it stays undrawn there");
        // An empty upload sets the index count to 0 and replaces whatever the entry held before.
        // The revision is already stored, so the error is logged once per revision, not on every
        // call.
        upload(MeshData{}, entry.gpu);
        return entry.gpu;
    }
    upload(*mesh, entry.gpu);
    // Only after the upload has read the arrays. Later calls return at the revision check above,
    // before the test for a CPU copy.
    if (mesh->cpuCopy == CpuCopy::ReleasedAfterUpload) mesh->releaseCpuCopy();
    return entry.gpu;
}

void GlMeshCache::sweep() {
    dropExpired(entries_, [](Entry& entry) { release(entry.gpu); });
}

void GlMeshCache::upload(const MeshData& mesh, GpuMesh& gpu) {
    // The names are made once; a later revision refills the same buffers.
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    std::vector<PackedVertex> vertices(mesh.positions.size());
    for (size_t v = 0; v < vertices.size(); ++v) {
        PackedVertex& out = vertices[v];
        const Vec3& p = mesh.positions[v];
        // Missing or short attribute arrays are filled in per vertex: normal up, uv zero, colour
        // white.
        Vec3 n = v < mesh.normals.size() ? mesh.normals[v] : Vec3(0, 1, 0);
        Vec2 uv = v < mesh.uvs.size() ? mesh.uvs[v] : Vec2(0);
        Vec4 c = v < mesh.colors.size() ? mesh.colors[v] : Vec4(1);
        out = {{p.x, p.y, p.z}, packNormal(n), {uv.x, uv.y}, {toByte(c.x), toByte(c.y), toByte(c.z), toByte(c.w)}};
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PackedVertex)), vertices.data(), GL_STATIC_DRAW);
    uploadIndices(mesh, gpu);
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    // GL wants a size of 4 for this packed type, though the shader may read just three components.
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
    // Unbinding keeps a later element buffer bind from changing this mesh's vertex array.
    glBindVertexArray(0);
}

void GlMeshCache::release(GpuMesh& gpu) {
    // Zero means upload never ran for this entry, so there is nothing to delete.
    if (!gpu.vertexArray) return;
    glDeleteVertexArrays(1, &gpu.vertexArray);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    gpu = {};
}

GlTextureCache::GlTextureCache() {
    const uint8_t texel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.id);
    glDeleteTextures(1, &white_);
}

GLuint GlTextureCache::get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->pixels.empty()) return white_;
    Entry& entry = entries_[texture.get()];
    bool sameSource = entry.source.lock() == texture;
    // The name is kept across revisions; only its contents are replaced.
    if (!entry.id) glGenTextures(1, &entry.id);
    if (!sameSource || entry.revision != texture->revision) {
        upload(*texture, entry.id);
        entry.source = texture;
        entry.revision = texture->revision;
    }
    return entry.id;
}

void GlTextureCache::sweep() {
    dropExpired(entries_, [](Entry& entry) { glDeleteTextures(1, &entry.id); });
}

void GlTextureCache::upload(const Texture& texture, GLuint id) {
    // Our pixels run from the top row; GL's first row is the bottom (v = 0).
    const size_t rowBytes = static_cast<size_t>(texture.width) * 4;
    std::vector<uint8_t> flipped(texture.pixels.size());
    // With height 4, row 0 goes to row 3 and row 3 to row 0. The pixels must hold at least width *
    // height * 4 bytes.
    for (int y = 0; y < texture.height; ++y)
        std::copy_n(&texture.pixels[y * rowBytes], rowBytes, &flipped[(texture.height - 1 - y) * rowBytes]);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (texture.smooth) {
        // Has to follow the level 0 upload it is built from. The other branch makes no mipmaps, so
        // its filter must not ask for them.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

} // namespace engine
