/*
 * Moves a camera rig after a vehicle and places the rig's camera for one of three views.
 * lateUpdate() measures the vehicle's rate of turn, glides the rig towards its position and
 * heading, and ends in placeCamera(), which uses that rate to aim into the bend. snap() takes the
 * same path without the glide and forgets the measured turn. When fitting is on, both first derive
 * the chase figures and the cockpit eye from the vehicle's bounds, once for each new target. The
 * chosen view can be kept in the preference store and is read back in start().
 */
#include "platform/car/ChaseCamera.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Bounds.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Degrees round the vertical axis, 0 along +z and 90 along +x. Pitch and roll are left out because
// the y part is ignored.
float headingOf(const engine::Quat& rotation) {
    engine::Vec3 f = engine::forwardOf(rotation);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Brings an angle into -180 up to but not including 180: 350 becomes -10. fmod keeps the sign of
// its input, hence the correction for negative remainders.
float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

// Exponential approach: the same glide whatever the frame rate.
float blend(float sharpness, float dt) { return 1.0f - std::exp(-sharpness * dt); }

engine::Vec3 headingDirection(float degrees) {
    const float radians = glm::radians(degrees);
    return {std::sin(radians), 0, std::cos(radians)};
}

constexpr float kTurnSmoothing = 4;      // 1/s, for the measured rate of turn
constexpr float kMostLookIntoTurn = 40;  // degrees
constexpr float kCockpitPitchDown = 6;   // degrees, so the road shows under the horizon
// Indexed by the ChaseView value, so the order has to match the enum, and kViewCount has to change
// along with both.
constexpr const char* kViewNames[] = {"CHASE", "HIGH", "CAB"};
constexpr int kViewCount = 3;

} // namespace

engine::GameObject* ChaseCamera::camera() const {
    if (auto* c = cameraObject.get()) return c;
    const auto& children = gameObject().children();
    return children.empty() ? nullptr : children.front();
}

void ChaseCamera::snap() {
    engine::GameObject* vehicle = target.get();
    if (!vehicle) return;
    // Fitting comes first because placeCamera() below uses the figures it sets.
    if (fitToTarget && fittedTo_ != vehicle) fitTo(*vehicle);
    transform().setPosition(vehicle->transform().position());
    transform().setRotation(engine::angleAxis(headingOf(vehicle->transform().rotation()), {0, 1, 0}));
    // Without this, the jump to a new pose would be measured as a very fast turn and swing the aim
    // aside.
    headingKnown_ = false;
    turnRate_ = 0;
    placeCamera();
}

void ChaseCamera::start() {
    if (viewKey.empty()) return;
    // A stored value that is no view (an old or edited store) leaves the chase view.
    const int stored = world().prefs().getInt(viewKey);
    if (stored >= 0 && stored < kViewCount) view_ = static_cast<ChaseView>(stored);
    showViewName();
}

// Stores the choice under viewKey, if there is one, and moves the camera at once instead of
// waiting for the next lateUpdate().
void ChaseCamera::setView(ChaseView view) {
    view_ = view;
    if (!viewKey.empty()) world().prefs().setInt(viewKey, static_cast<int>(view_));
    showViewName();
    placeCamera();
}

void ChaseCamera::NextView() { setView(static_cast<ChaseView>((static_cast<int>(view_) + 1) % kViewCount)); }

void ChaseCamera::showViewName() {
    if (auto* label = viewLabel.get()) label->text = kViewNames[static_cast<int>(view_)];
}

// The vehicle's drawn size in its own axes: every renderer's world box, corner by corner, brought
// back into the vehicle's frame.
void ChaseCamera::fitTo(engine::GameObject& vehicle) {
    // Noted before measuring, so a vehicle without usable bounds is not measured again every
    // frame; it keeps the figures already set.
    fittedTo_ = &vehicle;
    std::vector<engine::Renderer*> renderers;
    vehicle.getComponentsInChildren(renderers);
    engine::Bounds local;
    bool any = false;
    for (const engine::Renderer* renderer : renderers) {
        engine::Bounds box;
        if (!renderer->worldBounds(box)) continue;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose max or min for x, y and z: corner 5 is max x, min y,
            // max z.
            const engine::Vec3 at{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                  corner & 4 ? box.max.z : box.min.z};
            const engine::Vec3 inVehicle = vehicle.transform().inverseTransformPoint(at);
            // The first corner starts the box, so the contents of a default Bounds never count
            // towards the size.
            if (!any) local = {inVehicle, inVehicle};
            local.encapsulate(inVehicle);
            any = true;
        }
    }
    if (!any) return;
    // Extents are measured from the vehicle's origin, not its middle; the floors keep the figures
    // positive for tiny or off-centre shapes.
    const float rear = std::max(-local.min.z, 0.5f);
    const float front = std::max(local.max.z, 0.5f);
    const float top = std::max(local.max.y, 0.5f);
    const float length = rear + front;
    // For a vehicle reaching from z -6 to 6 with its top at 3, length is 12, distance 6 + 6.6 + 2
    // = 14.6, height 6.8, lookHeight 1.5 and lookAhead 10.
    distance = rear + 0.55f * length + 2.0f;
    height = top + 2.0f + 0.15f * length; // higher for a longer roof, so the road ahead clears it
    lookHeight = 0.5f * top;
    lookAhead = front + 4.0f;
    cockpitEye_ = {local.center().x, local.min.y + 0.72f * (top - local.min.y), front - 0.9f};
}

void ChaseCamera::followTurn(const engine::GameObject& vehicle, float dt) {
    const float heading = headingOf(vehicle.transform().rotation());
    if (headingKnown_ && dt > 0) {
        // Wrapping takes the short way round: from 359 to 1 degree counts as +2, not -358. The
        // first sample after a snap only records the heading, and a zero dt is skipped to avoid
        // dividing by it.
        const float rate = wrap180(heading - lastHeading_) / dt;
        turnRate_ += (rate - turnRate_) * blend(kTurnSmoothing, dt);
    }
    lastHeading_ = heading;
    headingKnown_ = true;
}

void ChaseCamera::lateUpdate() {
    engine::GameObject* vehicle = target.get();
    // With no active vehicle the rig and camera stay where they were.
    if (!vehicle || !vehicle->activeInHierarchy()) return;
    if (fitToTarget && fittedTo_ != vehicle) fitTo(*vehicle);
    const float dt = world().time().deltaTime();
    followTurn(*vehicle, dt);
    const engine::Vec3 goal = vehicle->transform().position();
    const engine::Vec3 at = transform().position();
    transform().setPosition(at + (goal - at) * blend(followSharpness, dt));

    // Only the heading is followed: the rig stays level when the vehicle pitches or rolls.
    const float current = headingOf(transform().rotation());
    const float wanted = headingOf(vehicle->transform().rotation());
    // Also turns the short way: from 170 to -170 the rig moves through 20 degrees, not back
    // through 340.
    const float turned = current + wrap180(wanted - current) * blend(turnSharpness, dt);
    transform().setRotation(engine::angleAxis(turned, {0, 1, 0}));
    placeCamera();
}

// Takes over the vehicle's full rotation, pitch and roll included, and has no glide, so the eye
// stays fixed in the cab.
void ChaseCamera::placeInCockpit(engine::GameObject& cam, const engine::GameObject& vehicle) {
    const engine::Transform& body = vehicle.transform();
    cam.transform().setPosition(body.transformPoint(cockpitEye_));
    cam.transform().setRotation(body.rotation() * engine::angleAxis(kCockpitPitchDown, {1, 0, 0}));
}

void ChaseCamera::placeCamera() {
    engine::GameObject* cam = camera();
    engine::GameObject* vehicle = target.get();
    if (!cam) return;
    // Without a vehicle the cockpit view has no seat to use and falls through to the chase
    // placement.
    if (view_ == ChaseView::Cockpit && vehicle) {
        placeInCockpit(*cam, *vehicle);
        return;
    }
    const bool high = view_ == ChaseView::HighChase;
    // With the default figures the high view sits 10 m up and 9.75 m back, against 5 and 13 for
    // the chase view.
    cam->transform().setLocalPosition({0, high ? height + highRise : height, high ? -distance * highCloser : -distance});
    engine::Vec3 focus = vehicle ? vehicle->transform().position() : transform().position();
    if (vehicle && lookAhead > 0) {
        // Into the bend: the aim swings the way the vehicle is turning, more the faster it turns.
        const float intoTurn = std::clamp(turnRate_ * lookAheadSeconds, -kMostLookIntoTurn, kMostLookIntoTurn);
        // At 15 degrees per second and a lookAheadSeconds of 2, the aim swings 30 degrees; at 30
        // per second the limit holds it to 40. A lookAhead of 0 turns this off altogether.
        focus += headingDirection(headingOf(vehicle->transform().rotation()) + intoTurn) * lookAhead;
    }
    focus.y += lookHeight;
    const engine::Vec3 from = cam->transform().position();
    // A focus practically on top of the camera gives no direction to look in, so the old rotation
    // is kept.
    if (glm::length(focus - from) > 1e-3f) cam->transform().lookAt(focus);
}

void ChaseCamera::registerClass(engine::Registry& registry) {
    // With fitToTarget on, a successful fit overwrites distance, height, lookHeight and lookAhead,
    // so values set here for those four last only until then.
    registry.add<ChaseCamera>("ChaseCamera")
        .field("target", &ChaseCamera::target)
        .field("cameraObject", &ChaseCamera::cameraObject)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("lookAhead", &ChaseCamera::lookAhead)
        .field("followSharpness", &ChaseCamera::followSharpness)
        .field("turnSharpness", &ChaseCamera::turnSharpness)
        .field("fitToTarget", &ChaseCamera::fitToTarget)
        .field("lookAheadSeconds", &ChaseCamera::lookAheadSeconds)
        .field("highRise", &ChaseCamera::highRise)
        .field("highCloser", &ChaseCamera::highCloser)
        .field("viewLabel", &ChaseCamera::viewLabel)
        .field("viewKey", &ChaseCamera::viewKey)
        .op("snap", &ChaseCamera::snap)
        .op("NextView", &ChaseCamera::NextView);
}

} // namespace platform
