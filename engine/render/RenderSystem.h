#pragma once
#include "engine/EngineSetup.h"
#include "engine/core/System.h"
#include "engine/render/Environment.h"
#include "engine/render/PassTimes.h"
#include "engine/render/Quality.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace engine {

class Camera;
class Component;
struct CameraView;
class GlRenderer;
class GlWindow;
class Light;
class MeshData;
class Renderer;
struct SceneInputs;

// Counts of the latest frame, for tests, benchmarks and a debug overlay.
struct FrameStats {
    int frameWidth = 0;        // the frame target (screen) in pixels
    int frameHeight = 0;
    int sceneWidth = 0;        // the largest camera image drawn, after the render scale
    int sceneHeight = 0;
    int msaaSamples = 0;
    int shadowMapSize = 0;     // 0 when no shadow map was drawn
    int camerasDrawn = 0;
    int drawCalls = 0;
    int effectPasses = 0;      // image effect passes: edge smoothing, bloom, grading
    int visibleRenderers = 0;
    int gpuMeshes = 0;         // meshes with a GPU copy after the frame
    int sceneTriangles = 0;    // handed to the cameras' scene passes, after levels of detail
    int shadowTriangles = 0;   // handed to the shadow passes
};

// Owns the window and the GL context, draws the 3D scene with its image effects in the render
// step, and presents after the frame. Headless it opens nothing and still works out which
// renderers the cameras see, so visibility callbacks behave the same.
//
// The UI draws in the GUI pass with its own shaders: bindFrameTarget() binds the framebuffer
// (already holding the 3D image) and sets the viewport to drawableWidth() x drawableHeight().
class RenderSystem : public System {
public:
    RenderSystem(World& world, const EngineConfig& config);
    ~RenderSystem() override;

    bool hasContext() const;
    int drawableWidth() const;
    int drawableHeight() const;
    SDL_Window* window() const;
    void bindFrameTarget();

    // Ambient light and fog; reset from the scene's "environment" on every scene load.
    Environment& environment() { return environment_; }
    const FrameStats& lastFrame() const { return stats_; }
    QualitySettings quality() const;
    // The finished frame (3D and UI) as RGBA rows from the top; false without a context.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Benchmarks: per-pass times of the latest frame (all zero while off or without a context).
    // Timing waits for each pass to finish, so it slows the frame.
    void setPassTiming(bool on);
    PassTimes passTimes() const;

    // Components register themselves while enabled.
    void add(Renderer& renderer);
    void remove(Renderer& renderer);
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(Light& light);
    void remove(Light& light);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }

    void render(World& world) override;
    void endFrame(World& world) override;
    void sceneUnloaded(World& world) override;
    void sceneLoaded(World& world) override;

private:
    void applyScreenSettings();
    void camerasInDrawOrder(std::vector<Camera*>& out) const;
    void deliverVisibility(Renderer& renderer, bool nowVisible);
    struct Candidate;
    void gatherScene(const QualitySettings& quality, SceneInputs& scene, const Light*& sun) const;
    void fillView(Camera& camera, const std::vector<size_t>& visible, const Light* sun, const QualitySettings& quality,
                  CameraView& view) const;

    World& world_;
    EngineConfig config_;
    // Declared in this order so the renderer's GL objects go before the context does.
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    Environment environment_;
    FrameStats stats_;
    std::vector<Renderer*> renderers_;
    // Renderers that joined since the last frame, and their meshes to upload before it.
    std::vector<Renderer*> joined_;
    std::vector<std::shared_ptr<MeshData>> uploads_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    // Renderers switched off while visible: told they became invisible at the next pass.
    std::vector<std::weak_ptr<Component>> leftWhileVisible_;
    // The frame's working lists, kept so their storage is reused.
    std::vector<Camera*> drawOrder_;
    std::vector<Candidate> candidates_;
    std::vector<std::vector<size_t>> visible_;
    std::vector<CameraView> views_;
    std::unique_ptr<SceneInputs> scene_;
};

} // namespace engine
