/*
 * Runs the frame: it finds what each camera sees, tells objects when their visibility changes, and
 * hands each camera's draws, lights and shadow casters to the GL renderer. Renderers, cameras and
 * lights are held as bare pointers and must be removed before they go away. render() works out
 * world boxes once for all cameras, keeps the hits as indices into candidates_, and fills a
 * reusable view per camera from them. Culling and visibility callbacks run even without a GL
 * context. endFrame() comes after render(), closes the GUI pass and shows the image.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PostEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/ViewData.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// One renderer's state for the current frame. The shared pointer keeps it alive while visibility
// callbacks remove or destroy objects.
struct RenderSystem::Candidate {
    std::shared_ptr<Renderer> renderer;
    Bounds bounds;
    // Without bounds a renderer is neither drawn nor used as a shadow caster.
    bool hasBounds = false;
    // True once at least one camera sees it, so visibility is shared by all cameras.
    bool seen = false;
};

namespace {

// Casters up to this far behind the shadowed region (towards the light) still cast into it.
constexpr float shadowCasterReach = 150;

// Adding twice is harmless, and the list keeps the order of arrival, which decides ties between
// cameras of equal depth.
template <class T>
void addOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
bool removeFrom(std::vector<T*>& list, T& item) {
    auto found = std::find(list.begin(), list.end(), &item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

bool usable(const Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled(); }

// Measured to the nearest point of the box and 0 inside it: from the origin to a box spanning 3 to
// 5 in x and -1 to 1 in y and z it is 3.
float distanceToBox(const Vec3& point, const Bounds& box) { return glm::length(point - glm::clamp(point, box.min, box.max)); }

// An orthographic view of the light around the part of the camera's view that gets shadows.
Mat4 fitShadow(const Camera& camera, const Vec3& lightDirection, float distance, int mapSize) {
    const float nearPlane = camera.nearClipPlane;
    const float farPlane = std::max(nearPlane + 1, std::min(distance, camera.farClipPlane));
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f), tanX = tanY * camera.effectiveAspect();
    const float middle = (nearPlane + farPlane) * 0.5f;
    const Vec3 centre = camera.transform().position() + camera.transform().forward() * middle;
    // The distance from the slice's middle to a far corner, so a sphere of this radius holds the
    // slice however the camera turns, and the map keeps its extent and texel size while turning.
    // With planes at 2 and 80, tanX 1 and tanY 0.5 it is the length of (80, 40, 39), about 97.6.
    const float radius = glm::length(Vec3(tanX * farPlane, tanY * farPlane, farPlane - middle));
    // A light straight up or down is parallel to the usual up vector, which would leave lookAt
    // without a sideways axis.
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 rotation = glm::lookAtLH(Vec3(0), lightDirection, up);
    // Whole texels only, so shadow edges do not crawl as the camera moves.
    Vec3 lightSpaceCentre = Vec3(rotation * Vec4(centre, 1));
    // For a radius of 97.6 and a map of 1024 a texel is about 0.19 wide. mapSize must be above 0,
    // which fillView() checks before calling.
    const float texel = 2 * radius / float(mapSize);
    lightSpaceCentre.x = std::floor(lightSpaceCentre.x / texel) * texel;
    lightSpaceCentre.y = std::floor(lightSpaceCentre.y / texel) * texel;
    const Mat4 view = glm::translate(Mat4(1), -lightSpaceCentre) * rotation;
    // The view puts the sphere's centre at the origin, so -radius to radius covers it on each axis
    // and only the near side is stretched.
    return glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - shadowCasterReach, radius) * view;
}

// The camera's view from its near plane out to where shadows end.
Mat4 shadowedSlice(const Camera& camera, float distance) {
    // Near plane and field of view are clamped because a perspective matrix breaks down at a near
    // plane of 0 or an angle of 180 degrees.
    const float nearPlane = std::max(0.001f, camera.nearClipPlane);
    const float farPlane = std::max(nearPlane + 1, std::min(distance, camera.farClipPlane));
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, camera.effectiveAspect(), nearPlane, farPlane) * camera.viewMatrix();
}

int trianglesIn(const DrawList& list) {
    size_t count = 0;
    for (const MeshDraw& draw : list.meshes)
        if (draw.mesh) count += draw.mesh->triangleCount() * draw.instanceCount();
    return int(count);
}

// Metres one pixel of an image `heightPixels` tall covers per metre of distance.
float pixelAngle(const Camera& camera, float heightPixels) {
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    // At 90 degrees and 1000 pixels it is 2 * 1 / 1000 = 0.002, so a pixel covers 0.02 metres at a
    // distance of 10.
    return 2 * std::tan(fov * 0.5f) / std::max(1.0f, heightPixels);
}

} // namespace

RenderSystem::RenderSystem(World& world, const EngineConfig& config)
    : world_(world), config_(config), scene_(std::make_unique<SceneInputs>()) {
    std::string problems;
    environment_ = Environment::fromJson(world.sceneSettings(), problems);
    if (config.headless) return;
    std::string error;
    window_ = GlWindow::open(config, world.screen().width, world.screen().height, error);
    if (window_) {
        renderer_ = GlRenderer::create(world.options().contentDir + "/shaders", world.options().cacheDir, error);
        // The window carries the GL context, so it opens first, and it is closed again if the
        // renderer fails: either both exist or neither.
        if (!renderer_) window_.reset();
        else renderer_->setDrawsIntoWindow(!config.offscreen);
    }
    if (!renderer_) {
        // A failure here is not fatal: the methods below check renderer_ and the world runs on
        // without pictures.
        Log::error("rendering is off: " + error);
        return;
    }
    Log::info(std::string("rendering with OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

RenderSystem::~RenderSystem() {
    // The renderer's GL objects need the window's context to be freed, so the order matters.
    renderer_.reset();
    window_.reset();
}

bool RenderSystem::hasContext() const { return renderer_ != nullptr; }

int RenderSystem::drawableWidth() const {
    if (!window_ || config_.offscreen) return world_.screen().width;
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    return width;
}

int RenderSystem::drawableHeight() const {
    if (!window_ || config_.offscreen) return world_.screen().height;
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    return height;
}

SDL_Window* RenderSystem::window() const { return window_ ? window_->window() : nullptr; }

void RenderSystem::bindFrameTarget() {
    if (renderer_) renderer_->bindFrameTarget();
}

QualitySettings RenderSystem::quality() const { return QualitySettings::forLevel(world_.qualityLevel()); }

bool RenderSystem::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    return renderer_ && renderer_->readFrame(rgba, width, height);
}

void RenderSystem::add(Renderer& renderer) {
    addOnce(renderers_, renderer);
    // joined_ is the queue for mesh uploads. render() empties it only with a GL renderer, so
    // without one nothing is queued.
    if (renderer_) addOnce(joined_, renderer);
}

void RenderSystem::remove(Renderer& renderer) {
    removeFrom(joined_, renderer);
    if (!removeFrom(renderers_, renderer)) return;
    // The object may be gone by the next frame, so the farewell callback waits behind a weak
    // pointer. Clearing visible_ lets a renderer that is added again be announced anew.
    if (renderer.visible_) {
        renderer.visible_ = false;
        leftWhileVisible_.push_back(renderer.weak_from_this());
    }
}

void RenderSystem::add(Camera& camera) { addOnce(cameras_, camera); }
void RenderSystem::remove(Camera& camera) { removeFrom(cameras_, camera); }
void RenderSystem::add(Light& light) { addOnce(lights_, light); }
void RenderSystem::remove(Light& light) { removeFrom(lights_, light); }

void RenderSystem::applyScreenSettings() {
    ScreenSettings& screen = world_.screen();
    if (window_ && !config_.offscreen) {
        if (screen.changed) {
            // A player who asked for a window keeps it: the game's full-screen request sizes it instead.
            window_->apply(screen.width, screen.height, screen.fullScreen && !config_.windowed);
        } else {
            // The player may resize the window: the screen reports what there is.
            window_->drawableSize(screen.width, screen.height);
        }
    }
    screen.changed = false;
}

void RenderSystem::camerasInDrawOrder(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* camera : cameras_)
        if (usable(*camera)) out.push_back(camera);
    // By depth, keeping the order of equals; an insertion sort, as there are few cameras and
    // a library stable sort takes a buffer from the heap.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

// Tells the enabled components of the whole object, not just the renderer. State is checked inside
// the loop because one callback may destroy or disable the next component.
void RenderSystem::deliverVisibility(Renderer& renderer, bool nowVisible) {
    // A copy: a callback may add or remove components.
    const auto components = renderer.gameObject().components();
    for (const auto& component : components) {
        if (component->isDestroyed() || !component->enabled()) continue;
        if (nowVisible) world_.safeCall(*component, "onBecameVisible", [&] { component->onBecameVisible(); });
        else world_.safeCall(*component, "onBecameInvisible", [&] { component->onBecameInvisible(); });
    }
}

void RenderSystem::render(World&) {
    applyScreenSettings();
    const QualitySettings settings = quality();
    // Every list below is a member, cleared and refilled: a warm frame allocates nothing.
    camerasInDrawOrder(drawOrder_);
    const std::vector<Camera*>& cameras = drawOrder_;

    candidates_.clear();
    for (Renderer* renderer : renderers_) {
        if (!usable(*renderer)) continue;
        Candidate& candidate = candidates_.emplace_back();
        candidate.renderer = std::static_pointer_cast<Renderer>(renderer->shared_from_this());
        candidate.hasBounds = renderer->worldBounds(candidate.bounds);
    }

    // Grows only, so the inner lists keep their storage; entries past the current camera count are
    // leftovers and are not read.
    if (visible_.size() < cameras.size()) visible_.resize(cameras.size());
    for (size_t c = 0; c < cameras.size(); ++c) {
        const Camera& camera = *cameras[c];
        const Frustum frustum(camera.viewProjection());
        const Vec3 eye = camera.transform().position();
        std::vector<size_t>& seen = visible_[c];
        seen.clear();
        for (size_t i = 0; i < candidates_.size(); ++i) {
            Candidate& candidate = candidates_[i];
            if (!candidate.hasBounds) continue;
            const int layer = candidate.renderer->gameObject().layer;
            if (!camera.seesLayer(layer)) continue;
            if (distanceToBox(eye, candidate.bounds) > camera.cullDistanceFor(layer)) continue;
            if (!frustum.intersects(candidate.bounds)) continue;
            seen.push_back(i);
            candidate.seen = true;
        }
    }

    stats_ = {};
    stats_.frameWidth = drawableWidth();
    stats_.frameHeight = drawableHeight();

    // Visibility changes come before drawing.
    if (!leftWhileVisible_.empty()) {
        // Moved out first because a callback may remove renderers and add to leftWhileVisible_;
        // those wait for the next frame.
        auto departed = std::move(leftWhileVisible_);
        leftWhileVisible_.clear();
        for (auto& weak : departed)
            if (auto component = weak.lock(); component && !component->isDestroyed())
                deliverVisibility(static_cast<Renderer&>(*component), false);
    }
    for (Candidate& candidate : candidates_) {
        Renderer& renderer = *candidate.renderer;
        if (candidate.seen) ++stats_.visibleRenderers;
        if (renderer.isDestroyed() || candidate.seen == renderer.visible_) continue;
        // Set before the callbacks run, so a remove() made by one of them sees the new state and
        // queues the matching farewell.
        renderer.visible_ = candidate.seen;
        deliverVisibility(renderer, candidate.seen);
    }

    if (renderer_ && !joined_.empty()) {
        // After the callbacks, so renderers they added upload their meshes before this frame
        // draws.
        for (Renderer* renderer : joined_) renderer->meshesToUpload(uploads_);
        renderer_->upload(uploads_);
        uploads_.clear();
        joined_.clear();
    }
    if (renderer_) {
        renderer_->beginFrame(stats_.frameWidth, stats_.frameHeight);
        const Light* sun = nullptr;
        gatherScene(settings, *scene_, sun);
        if (views_.size() < cameras.size()) views_.resize(cameras.size());
        for (size_t c = 0; c < cameras.size(); ++c) {
            // Asked again, as a visibility callback may have switched a camera off since the list
            // was made.
            if (!usable(*cameras[c])) continue;
            CameraView& view = views_[c];
            fillView(*cameras[c], visible_[c], sun, settings, view);
            stats_.sceneTriangles += trianglesIn(view.draws);
            stats_.shadowTriangles += trianglesIn(view.shadow.casters);
            renderer_->drawCamera(view, *scene_, stats_);
        }
        renderer_->endScene();
        stats_.gpuMeshes = int(renderer_->meshesOnGpu());
    }
    // Nothing of this frame's renderers is held on to after it.
    for (CameraView& view : views_) {
        view.draws.clear();
        view.shadow.casters.clear();
    }
    candidates_.clear();
}

void RenderSystem::gatherScene(const QualitySettings& quality, SceneInputs& scene, const Light*& sun) const {
    scene.lights.clear();
    scene.hasSun = false;
    scene.sunDirection = Vec3(0, -1, 0);
    scene.sunRadiance = Vec3(0);
    scene.environment = environment_;
    scene.quality = quality;
    scene.sky = std::dynamic_pointer_cast<Material>(world_.sky());
    scene.time = world_.time().time();
    // The sun is the strongest directional light, one that casts shadows first.
    sun = nullptr;
    for (const Light* light : lights_) {
        if (!usable(*light) || light->type != LightType::Directional) continue;
        // Pairs compare shadows first, then intensity: a shadow-casting light of 0.5 beats one of
        // 3 without shadows. Equals keep the earlier light.
        if (!sun || std::pair(light->shadows, light->intensity) > std::pair(sun->shadows, sun->intensity)) sun = light;
    }
    if (sun) {
        scene.hasSun = true;
        scene.sunDirection = glm::normalize(sun->direction());
        scene.sunRadiance = rgb(sun->color) * sun->intensity;
    }
    for (const Light* light : lights_) {
        // The sun is passed separately and would count twice; further directional lights go in
        // here as ordinary ones.
        if (light == sun || !usable(*light)) continue;
        LightData data;
        data.type = light->type;
        data.position = light->position();
        data.direction = glm::normalize(light->direction());
        data.radiance = rgb(light->color) * light->intensity;
        data.range = std::max(0.01f, light->range);
        // spotAngle is the full cone, so half of it is used: 60 degrees gives cos 30 = 0.866.
        data.cosOuter = std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f));
        // The brightest channel counts: colour (1, 0.5, 0.2) at intensity 2 gives 2.
        data.strength = light->intensity * std::max({light->color.r, light->color.g, light->color.b});
        scene.lights.push_back(data);
    }
}

void RenderSystem::fillView(Camera& camera, const std::vector<size_t>& visible, const Light* sun,
                            const QualitySettings& quality, CameraView& view) const {
    const std::vector<Candidate>& candidates = candidates_;
    // The view is reused from earlier frames, so lists and shadow state are reset before the sun
    // is looked at.
    view.draws.clear();
    view.shadow.casters.clear();
    view.shadow.enabled = false;
    view.shadow.mapSize = 0;
    view.shadow.lightViewProjection = Mat4(1);
    view.pixelRect = camera.pixelRect();
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix();
    view.viewProjection = view.projection * view.view;
    view.position = camera.transform().position();
    view.clear = camera.clearFlags;
    view.background = camera.backgroundColor;
    // Levels of detail by the pixels the image really has, after the render scale.
    view.draws.eye = view.position;
    // At 720 pixels and a scale of 0.5 the height is 360, which doubles the angle per pixel and
    // allows coarser meshes.
    view.draws.pixelAngle = pixelAngle(camera, view.pixelRect.w * quality.renderScale);
    const Frustum frustum(view.viewProjection);
    for (size_t index : visible) {
        const Renderer& renderer = *candidates[index].renderer;
        if (usable(renderer)) renderer.collectDraws(view.draws, frustum);
    }
    collectPostEffects(camera.gameObject(), view.effects);

    if (sun && sun->shadows && quality.shadowMapSize > 0) {
        ShadowData& shadow = view.shadow;
        shadow.enabled = true;
        shadow.mapSize = quality.shadowMapSize;
        const Vec3 lightDirection = glm::normalize(sun->direction());
        shadow.lightViewProjection = fitShadow(camera, lightDirection, quality.shadowDistance, shadow.mapSize);
        // The camera's eye and pixel size, not the light's, so a caster gets the same level of
        // detail as when it is drawn in view.
        shadow.casters.eye = view.draws.eye;
        shadow.casters.pixelAngle = view.draws.pixelAngle;
        // A caster counts if it is in the map and its shadow can fall into what the camera sees
        // of the shadowed range; the map's square around that range holds far more.
        const Frustum lightVolume(shadow.lightViewProjection);
        const Frustum shadowedRange(shadowedSlice(camera, quality.shadowDistance));
        // All candidates, not just the visible ones: an object outside the view can still throw
        // its shadow into it.
        for (const Candidate& candidate : candidates) {
            const Renderer& renderer = *candidate.renderer;
            if (!candidate.hasBounds || !renderer.castShadows || !usable(renderer)) continue;
            if (!lightVolume.intersects(candidate.bounds) || !shadowedRange.intersectsSwept(candidate.bounds, lightDirection))
                continue;
            renderer.collectDraws(shadow.casters, lightVolume);
        }
    }
}

void RenderSystem::setPassTiming(bool on) {
    if (renderer_) renderer_->setPassTiming(on);
}

PassTimes RenderSystem::passTimes() const { return renderer_ ? renderer_->passTimes() : PassTimes{}; }

void RenderSystem::endFrame(World&) {
    // The GUI pass is closed for offscreen frames too; only the copy to the window and the swap
    // are left out.
    if (renderer_) renderer_->endGui();
    if (!renderer_ || !window_ || config_.offscreen) return;
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    renderer_->blitToWindow(width, height);
    window_->swap();
}

void RenderSystem::sceneUnloaded(World&) {
    if (!renderer_) return;
    renderer_->releaseUnused();
    renderer_->letQueuedFramesGo();
}

void RenderSystem::sceneLoaded(World& world) {
    std::string problems;
    environment_ = Environment::fromJson(world.sceneSettings(), problems);
    if (!problems.empty()) Log::error(world.activeSceneName() + ": " + problems);
}

} // namespace engine
