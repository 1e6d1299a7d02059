#pragma once
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlTargets.h"
#include "engine/render/ViewData.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct FrameStats;
class Material;

// Draws cameras' views into the frame target: shadow map, sky, opaque and transparent meshes,
// particles, then bloom and grading on the way into the frame. Needs a current GL context.
class GlRenderer {
public:
    // Null with `error` set if a shader fails to build.
    static std::unique_ptr<GlRenderer> create(std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void beginFrame(int width, int height);
    void drawCamera(const CameraView& view, const SceneInputs& scene, FrameStats& stats);
    // Leaves the frame target bound with plain state for the GUI pass.
    void endScene();
    void bindFrameTarget();
    // Copies the frame target onto the window's back buffer.
    void blitToWindow(int windowWidth, int windowHeight);
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    int frameWidth() const { return frame_.width(); }
    int frameHeight() const { return frame_.height(); }

private:
    struct SurfaceUniforms {
        GLint viewProjection, shadowMatrix, textureTransform;
        GLint color, mainTexture, emission, shininess, specular;
        GLint ambient, cameraPosition, sunDirection, sunColor;
        GLint lightCount, lightPosition, lightDirection, lightColor;
        GLint shadowMap, shadowStrength, shadowTexel, fogColor, fog;
        void find(const GlProgram& program);
    };
    struct SurfaceState {
        const Material* material = nullptr;
        float shadowStrength = -1;
        std::vector<const LightData*> lights;
        bool lightsValid = false;
    };
    // One draw of the sorted list, with what decides whether it joins the previous batch.
    struct PreparedDraw {
        const MeshDraw* draw = nullptr;
        const Material* material = nullptr;
        size_t firstLight = 0;
        size_t lightCount = 0;
        float shadowStrength = 0;
        bool mirrored = false;
    };
    struct InstanceData {
        float model[16];
        float normal[9];
    };
    struct CompositeSettings {
        GLuint scene = 0;
        GLuint bloom = 0;
        float bloomIntensity = 0;
        const class ColorGrading* grading = nullptr;
        Vec4 sourceRect{0, 0, 1, 1};
    };

    GlRenderer() = default;
    bool build(std::string& error);
    void drawShadowMap(const CameraView& view, FrameStats& stats);
    void drawSky(const CameraView& view, const SceneInputs& scene, int width, int height);
    void prepareSurfaces(const CameraView& view, const SceneInputs& scene);
    void drawMeshes(const CameraView& view, const SceneInputs& scene, bool transparent, FrameStats& stats);
    void chooseLights(const MeshDraw& draw, const SceneInputs& scene, std::vector<const LightData*>& out) const;
    void uploadLights(const SurfaceUniforms& u, const std::vector<const LightData*>& lights);
    bool sameBatch(const PreparedDraw& a, const PreparedDraw& b) const;
    // Uploads one instance a draw and points the mesh's instance attributes at `first`.
    void uploadInstances(const std::vector<const MeshDraw*>& draws);
    void bindInstances(GLuint vertexArray, size_t first);
    void drawParticles(const CameraView& view, const SceneInputs& scene, FrameStats& stats);
    GLuint applyBloom(GLuint source, int width, int height, const class Bloom& bloom, FrameStats& stats);
    void composite(const CompositeSettings& settings);
    void drawFullScreen();
    void unbindTextures();

    GlProgram lit_, unlit_, shadow_, sky_, particle_, brightPass_, blur_, composite_;
    SurfaceUniforms litUniforms_{}, unlitUniforms_{};
    GlMeshCache meshes_;
    GlTextureCache textures_;
    GlTarget frame_, scene_, resolved_, bloomA_, bloomB_;
    GlShadowMap shadowMap_;
    GLuint emptyVertexArray_ = 0;
    GLuint particleVertexArray_ = 0, particleVertices_ = 0, particleIndices_ = 0;
    GLuint instanceBuffer_ = 0;
    std::vector<InstanceData> instances_;
    std::vector<PreparedDraw> prepared_;
    std::vector<const LightData*> chosenLights_;
    std::vector<const MeshDraw*> casters_;
    size_t particleIndexCapacity_ = 0;
    std::shared_ptr<Material> defaultMaterial_;
    Mat4 shadowMatrix_{1};
    bool shadowReady_ = false;
    uint64_t frames_ = 0;
    std::vector<const MeshDraw*> order_;
};

} // namespace engine
