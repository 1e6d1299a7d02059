#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class MeshData;
class Texture;

struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT; // 16-bit where the mesh has few enough vertices
};

// GPU copies of meshes, uploaded on first use and again whenever the mesh's revision moves.
// A mesh marked CpuCopy::ReleasedAfterUpload lets its arrays go once uploaded. Entries whose
// mesh is gone are dropped by sweep().
class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    const GpuMesh& get(const std::shared_ptr<MeshData>& mesh);
    void sweep();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        GpuMesh gpu;
        std::weak_ptr<MeshData> source;
        uint64_t revision = 0;
    };
    static void upload(const MeshData& mesh, GpuMesh& gpu);
    static void release(GpuMesh& gpu);
    std::unordered_map<const MeshData*, Entry> entries_;
};

class GlTextureCache {
public:
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The texture's GL name; a white texel for null.
    GLuint get(const std::shared_ptr<Texture>& texture);
    GLuint white() const { return white_; }
    void sweep();

private:
    struct Entry {
        GLuint id = 0;
        std::weak_ptr<Texture> source;
        uint64_t revision = 0;
    };
    static void upload(const Texture& texture, GLuint id);
    std::unordered_map<const Texture*, Entry> entries_;
    GLuint white_ = 0;
};

} // namespace engine
