#pragma once
#include "engine/render/GlPostPass.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlTargets.h"
#include "engine/render/ViewData.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct FrameStats;
class Material;

// Draws cameras' views into the frame target: shadow map, sky, opaque and transparent meshes,
// particles, then the camera's post-effect chain on the way into the frame. Needs a current GL
// context.
class GlRenderer {
public:
    // Shaders come from the files of `shaderFolder` (content/shaders). Null with `error` set if
    // one is missing or fails to build.
    static std::unique_ptr<GlRenderer> create(const std::string& shaderFolder, std::string& error);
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
        GLint shadowMap, shadowStrength, shadowTexel, shadowWorldTexel, fogColor, fog;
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
    struct SkyUniforms {
        GLint inverseViewProjection, topColor, horizonColor, groundColor, sunColor, cloudColor;
        GLint toSun, sunSize, sunGlow, cloudCover, cloudSpeed, cloudScale, stars, snow, haze, exposure, time, resolution;
        void find(const GlProgram& program);
    };
    struct ParticleUniforms {
        GLint viewProjection, cameraPosition, fogColor, fog, tint, additive;
        void find(const GlProgram& program);
    };
    // The pass made for one class of post-effect.
    struct PostPassSlot {
        std::type_index effectClass;
        std::unique_ptr<GlPostPass> pass; // null when it failed to build
    };

    // The same shader files on desktop GL and on GLES / WebGL 2: only the version line differs.
    explicit GlRenderer(const std::string& shaderFolder)
        : shaders_(shaderFolder, epoxy_is_desktop_gl() ? ShaderSources::desktopVersion : "#version 300 es") {}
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
    // The camera image through its effects into the camera's rectangle of the frame.
    void drawEffects(const CameraView& view, const SceneInputs& scene, int width, int height, FrameStats& stats);
    GlPostPass* passFor(const PostEffect& effect);
    // Draws a part (offset and size, 0..1) of `texture` unchanged into the bound target.
    void copy(GLuint texture, const Vec4& sourceRect);
    void unbindTextures();

    ShaderSources shaders_;
    GlProgram lit_, unlit_, shadow_, sky_, particle_, copy_;
    SurfaceUniforms litUniforms_{}, unlitUniforms_{};
    SkyUniforms skyUniforms_{};
    ParticleUniforms particleUniforms_{};
    GLint shadowViewProjection_ = -1, copySourceRect_ = -1;
    std::unique_ptr<GlScreenPass> screen_;
    std::vector<PostPassSlot> postPasses_;
    std::vector<const PostEffect*> activeEffects_;
    GlMeshCache meshes_;
    GlTextureCache textures_;
    GlTarget frame_, scene_, resolved_, effectA_, effectB_;
    GlShadowMap shadowMap_;
    GLuint particleVertexArray_ = 0, particleVertices_ = 0, particleIndices_ = 0;
    GLuint instanceBuffer_ = 0;
    std::vector<InstanceData> instances_;
    std::vector<PreparedDraw> prepared_;
    std::vector<const LightData*> chosenLights_;
    std::vector<const MeshDraw*> casters_;
    size_t particleIndexCapacity_ = 0;
    std::shared_ptr<Material> defaultMaterial_;
    Mat4 shadowMatrix_{1};
    float shadowWorldTexel_ = 0; // metres a shadow-map texel spans
    bool shadowReady_ = false;
    uint64_t frames_ = 0;
    std::vector<const MeshDraw*> order_;
};

} // namespace engine
