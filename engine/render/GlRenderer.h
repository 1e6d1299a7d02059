#pragma once
#include "engine/render/EdgeSmoothing.h"
#include "engine/render/GlPostPass.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlSky.h"
#include "engine/render/GlTargets.h"
#include "engine/render/PassTimes.h"
#include "engine/render/ViewData.h"

#include <chrono>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct FrameStats;
class Material;
class ParticleSystem;

// Draws cameras' views into the frame target: shadow map, sky, opaque and transparent meshes,
// particles, then the camera's post-effect chain on the way into the frame. Needs a current GL
// context.
class GlRenderer {
public:
    // Shaders come from the files of `shaderFolder` (content/shaders). Null with `error` set if
    // one is missing or fails to build.
    static std::unique_ptr<GlRenderer> create(const std::string& shaderFolder, const std::string& cacheFolder, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Into the window's own back buffer (a window on screen), or else into a frame target of the
    // renderer's (offscreen frames): a software driver keeps each full-size buffer in memory.
    void setDrawsIntoWindow(bool on) { intoWindow_ = on; }
    // Lets go of the GPU copies of meshes and textures no one holds any more.
    void releaseUnused();
    // Waits for the queued frames and lets the driver drop what it kept of them: between scenes,
    // so the last scene's binned triangles are not held while the next one is built.
    void letQueuedFramesGo();
    size_t meshesOnGpu() const { return meshes_.size(); }
    // GPU copies of `meshes` now, so those that let their arrays go do so.
    void upload(const std::vector<std::shared_ptr<MeshData>>& meshes);
    void beginFrame(int width, int height);
    void drawCamera(const CameraView& view, const SceneInputs& scene, FrameStats& stats);
    // Leaves the frame target bound with plain state for the GUI pass.
    void endScene();
    void bindFrameTarget();
    // Copies the frame target onto the window's back buffer; nothing to do when drawn into it.
    void blitToWindow(int windowWidth, int windowHeight);
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Per-pass times for benchmarks: each pass is waited on (glFinish) when timing is on, which
    // slows the frame; off by default. endGui() closes the UI time after the GUI pass.
    void setPassTiming(bool on) { clock_.on = on; }
    const PassTimes& passTimes() const { return times_; }
    void endGui();
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }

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
        void reset() {
            material = nullptr;
            shadowStrength = -1;
            lights.clear();
            lightsValid = false;
        }
    };
    // What the shadow map was last drawn with.
    struct DrawnCaster {
        std::weak_ptr<MeshData> mesh;
        uint64_t revision = 0;
        Mat4 model{1};
        std::weak_ptr<const InstanceSet> instances;
        uint64_t instancesRevision = 0;
    };
    struct DrawnShadow {
        GLuint texture = 0;
        int size = 0;
        Mat4 lightViewProjection{1};
        std::vector<DrawnCaster> casters;
    };
    struct PassClock {
        bool on = false;
        std::chrono::steady_clock::time_point last;
        void start();
        void lap(double& milliseconds);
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
    struct ParticleVertex {
        float position[3];
        float uv[2];
        uint8_t color[4];
    };
    struct ParticleUniforms {
        GLint viewProjection, cameraPosition, fogColor, fog, tint, additive, textured;
        void find(const GlProgram& program);
    };
    // The pass made for one class of post-effect.
    struct PostPassSlot {
        std::type_index effectClass;
        std::unique_ptr<GlPostPass> pass; // null when it failed to build
    };

    // The same shader files on desktop GL and on GLES / WebGL 2: only the version line differs.
    GlRenderer(const std::string& shaderFolder, const std::string& cacheFolder)
        : shaders_(ShaderSources::forCurrentContext(shaderFolder, cacheFolder)) {}
    bool build(std::string& error);
    void drawShadowMap(const CameraView& view, FrameStats& stats);
    void beginShadowMap(const ShadowData& shadow);
    // Whether the shadow map already holds `casters_` seen through this matrix.
    bool shadowMapHolds(const Mat4& lightViewProjection) const;
    void rememberShadowCasters(const Mat4& lightViewProjection);
    void prepareSurfaces(const CameraView& view, const SceneInputs& scene);
    void drawMeshes(const CameraView& view, const SceneInputs& scene, bool transparent, FrameStats& stats);
    void chooseLights(const MeshDraw& draw, const SceneInputs& scene, std::vector<const LightData*>& out);
    void uploadLights(const SurfaceUniforms& u, const std::vector<const LightData*>& lights);
    bool sameBatch(const PreparedDraw& a, const PreparedDraw& b) const;
    // Uploads the draws' poses (one each, or each of their instance sets) in order; draw k's
    // start at instanceStart_[k], and draws first..end-1 are instanceStart_[end] - instanceStart_[first].
    void uploadInstances(const std::vector<const MeshDraw*>& draws);
    // Points the mesh's instance attributes at the poses of draw `firstDraw` on.
    void bindInstances(GLuint vertexArray, size_t firstDraw);
    GLsizei instancesOf(size_t firstDraw, size_t endDraw) const;
    void drawParticles(const CameraView& view, const SceneInputs& scene, FrameStats& stats);
    // The camera image through its effects into the camera's rectangle of the frame.
    void drawEffects(const CameraView& view, const SceneInputs& scene, GLuint image, int width, int height, FrameStats& stats);
    GlPostPass* passFor(const PostEffect& effect);
    // Draws a part (offset and size, 0..1) of `texture` unchanged into the bound target.
    void copy(GLuint texture, const Vec4& sourceRect);
    void unbindTextures();
    GLuint frameFramebuffer() const { return intoWindow_ ? 0 : frame_.framebuffer(); }

    ShaderSources shaders_;
    // sunlit_: the lit surface without lamps (a software rasteriser would run their loop for nothing).
    GlProgram lit_, sunlit_, unlit_, shadow_, particle_;
    GlLazyProgram copy_;
    GlSky sky_;
    SurfaceUniforms litUniforms_{}, sunlitUniforms_{}, unlitUniforms_{};
    ParticleUniforms particleUniforms_{};
    GLint shadowViewProjection_ = -1, copySourceRect_ = -1;
    std::unique_ptr<GlScreenPass> screen_;
    std::vector<PostPassSlot> postPasses_;
    std::vector<PostStep> activeEffects_;
    EdgeSmoothing edgeSmoothing_; // first in every camera's chain where the quality level smooths edges
    GlMeshCache meshes_;
    GlTextureCache textures_;
    GlTarget frame_, scene_, resolved_, effectA_, effectB_; // frame_ only while not drawn into the window
    // One tile, cleared between scenes to let the driver's queued passes go (letQueuedFramesGo);
    // the frame itself may still be shown or read back.
    GlTarget drain_;
    bool intoWindow_ = false;
    int frameWidth_ = 0, frameHeight_ = 0;
    GlShadowMap shadowMap_;
    GLuint particleVertexArray_ = 0, particleVertices_ = 0, particleIndices_ = 0;
    GLuint instanceBuffer_ = 0;
    std::vector<InstancePose> instances_;
    std::vector<size_t> instanceStart_;
    std::vector<PreparedDraw> prepared_;
    std::vector<const LightData*> chosenLights_;
    std::vector<const MeshDraw*> casters_;
    DrawnShadow shadowDrawn_;
    size_t particleIndexCapacity_ = 0;
    std::shared_ptr<Material> defaultMaterial_;
    Mat4 shadowMatrix_{1};
    float shadowWorldTexel_ = 0; // metres a shadow-map texel spans
    bool shadowReady_ = false;
    uint64_t frames_ = 0;
    std::vector<const MeshDraw*> order_;
    // Kept from frame to frame so a warm frame allocates nothing.
    std::vector<const LightData*> drawLights_;
    std::vector<std::pair<float, const LightData*>> rankedLights_;
    SurfaceState litState_, sunlitState_, unlitState_;
    std::vector<const ParticleSystem*> particleSystems_;
    std::vector<ParticleVertex> particleVertexData_;
    std::vector<size_t> particleOrder_;
    PassClock clock_;
    PassTimes times_;
};

} // namespace engine
