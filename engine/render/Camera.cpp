/*
 * Finds the main camera, builds view and projection matrices, and converts points between world,
 * viewport, screen and rays. The conversions share viewProjection() and pixelRect(), so the screen
 * size, the viewport and the aspect ratio feed into them. The matrices are worked out afresh on
 * each call, so changed fields take effect at once. A camera joins and leaves the RenderSystem,
 * where there is one, and main() then searches that system's list.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

bool usable(const Camera* camera) { return camera && !camera->isDestroyed() && camera->isActiveAndEnabled(); }

Vec2 screenSize(World& world) {
    if (auto* system = world.system<RenderSystem>()) return {float(system->drawableWidth()), float(system->drawableHeight())};
    return {float(world.screen().width), float(world.screen().height)};
}

} // namespace

Camera* Camera::main(World& world) {
    std::vector<Camera*> candidates;
    if (auto* system = world.system<RenderSystem>()) candidates = system->cameras();
    else candidates = world.findObjectsOfType<Camera>();
    // Two loops, so that a tagged camera wins over a named one wherever they stand in the list.
    for (Camera* camera : candidates)
        if (usable(camera) && camera->gameObject().compareTag("MainCamera")) return camera;
    for (Camera* camera : candidates)
        if (usable(camera) && camera->gameObject().name == "Main Camera") return camera;
    return nullptr;
}

Vec4 Camera::pixelRect() const {
    Vec2 screen = screenSize(world());
    Vec4 rect = glm::clamp(viewport, Vec4(0), Vec4(1));
    // At least one pixel each way, so the divisions in effectiveAspect and screenPointToRay never
    // meet zero. A viewport of (0.5, 0, 0.5, 1) on 1920x1080 gives (960, 0, 960, 1080).
    return {rect.x * screen.x, rect.y * screen.y, std::max(1.0f, rect.z * screen.x), std::max(1.0f, rect.w * screen.y)};
}

float Camera::effectiveAspect() const {
    if (aspect > 0) return aspect;
    Vec4 rect = pixelRect();
    return rect.z / rect.w;
}

float Camera::cullDistanceFor(int layer) const {
    if (layer < 0 || layer >= int(layerCullDistances.size())) return farClipPlane;
    float distance = layerCullDistances[layer];
    // With farClipPlane at 1000, a layer distance of 250 gives 250, while 0 or 5000 gives 1000.
    return distance > 0 ? std::min(distance, farClipPlane) : farClipPlane;
}

Mat4 Camera::viewMatrix() const {
    // The object's scale is left out, so a scaled object does not stretch the view.
    Mat4 pose = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    float nearPlane = std::max(0.001f, nearClipPlane);
    // Kept beyond the near plane, since equal planes would make the projection divide by zero.
    float farPlane = std::max(nearPlane + 0.001f, farClipPlane);
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), effectiveAspect(), nearPlane, farPlane);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    Vec4 clip = viewProjection() * Vec4(world, 1);
    float distance = (viewMatrix() * Vec4(world, 1)).z;
    // A point level with the eye has no projection, so the centre stands in. Points behind the
    // camera still get x and y, so callers must check that z is positive.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, distance};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    Vec3 v = worldToViewportPoint(world);
    Vec4 rect = pixelRect();
    return {rect.x + v.x * rect.z, rect.y + v.y * rect.w, v.z};
}

ViewRay Camera::viewportPointToRay(const Vec2& viewportPoint) const {
    Mat4 inverse = glm::inverse(viewProjection());
    Vec2 ndc = viewportPoint * 2.0f - 1.0f;
    // Unprojects the same point on the near and far planes; the ray therefore starts on the near
    // plane, not at the eye.
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    Vec3 from = Vec3(nearPoint) / nearPoint.w, to = Vec3(farPoint) / farPoint.w;
    return {from, glm::normalize(to - from)};
}

ViewRay Camera::screenPointToRay(const Vec2& screenPixels) const {
    Vec4 rect = pixelRect();
    return viewportPointToRay({(screenPixels.x - rect.x) / rect.z, (screenPixels.y - rect.y) / rect.w});
}

void Camera::joinSystems() {
    if (auto* system = world().system<RenderSystem>()) system->add(*this);
}

void Camera::leaveSystems() {
    if (auto* system = world().system<RenderSystem>()) system->remove(*this);
}

void Camera::describe(Registry& registry) {
    registry.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("aspect", &Camera::aspect)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("viewport", &Camera::viewport)
        .field("cullingMask", &Camera::cullingMask)
        .field("layerCullDistances", &Camera::layerCullDistances);
}

} // namespace engine
