/*
 * Trails a vehicle from behind, easing its own height and heading every frame. start launches
 * setUp, which at the end of the frame finds the target and its body, sets the screen size and
 * aspect, and may load the active scene again. A stored number carries the state of that reload
 * from one load to the next, so it does not repeat endlessly. lateUpdate does nothing until both
 * target and body are there.
 */
#include "game/cameras/SmoothFollow.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/settings/display_choices.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kLoadedReloading = 3;
constexpr int kLoadedDone = 7;

const engine::Vec3 kUp{0, 1, 0};

// From `from` towards `to` the shorter way round, by `t` of the difference (t limited to 0..1).
float lerpAngle(float from, float to, float t) {
    // From 350 to 10 fmod gives -340, and adding 360 gives 20, so the angle climbs from 350
    // towards 370 instead of swinging back through 180. The result is not wrapped into 0..360.
    float difference = std::fmod(to - from, 360.0f);
    if (difference < 0) difference += 360.0f;
    if (difference > 180.0f) difference -= 360.0f;
    return from + difference * std::clamp(t, 0.0f, 1.0f);
}

float lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }

} // namespace

void SmoothFollow::start() { startRoutine(setUp(), "setUp"); }

engine::Routine SmoothFollow::setUp() {
    co_await engine::EndOfFrame{};
    // Comes first: when no target is found it throws, and neither the screen nor the stored state
    // is touched.
    findTarget();
    applyResolution();
    reloadOnce();
}

void SmoothFollow::findTarget() {
    if (!target) target = world().findWithTag(scene_names::kPlayerTag);
    if (!target) throw engine::MissingReference("no target set and no object tagged \"Player\"");
    CarRigidBody = target->getComponent<engine::Rigidbody>();
}

void SmoothFollow::applyResolution() {
    // 0 (never chosen) plays at 1280 x 720; a value outside the vocabulary leaves the screen as it is.
    const auto* size = display_choices::resolutionChoice(world().prefs().getInt(saved_state::kResolution));
    if (size) world().setResolution(size->width, size->height, true);
    if (engine::Camera* camera = engine::Camera::main(world())) camera->aspect = kPlayAspect;
}

void SmoothFollow::reloadOnce() {
    engine::PreferenceStore& store = world().prefs();
    // The first pass does not find 3, so it loads the scene and stores 3. The pass after the
    // reload finds 3, stores 7 and stops. A later visit finds 7 and goes through one reload again.
    if (store.getInt(saved_state::kLoaded) == kLoadedReloading) {
        store.setInt(saved_state::kLoaded, kLoadedDone);
        return;
    }
    // Only a reload that is really under way is marked as one.
    if (world().loadScene(world().activeSceneName())) store.setInt(saved_state::kLoaded, kLoadedReloading);
}

void SmoothFollow::lateUpdate() {
    engine::GameObject* followed = target.get();
    engine::Rigidbody* body = CarRigidBody.get();
    if (!followed || !body) return;
    const engine::Transform& vehicle = followed->transform();

    const float wantedAngle = vehicle.eulerAngles().y;
    // The offset is turned by the heading alone, so pitch and roll of the vehicle do not swing the
    // look point.
    const engine::Vec3 lookPoint = vehicle.position() + engine::angleAxis(wantedAngle, kUp) * offset;
    const float wantedHeight = lookPoint.y + height;

    const float speed = glm::length(body->velocity());
    // At 20 / 3 m/s the ratio is 0.5 and the damping 1.5; above the full speed the clamp in lerp
    // holds it at 3.
    rotationDamping = lerp(0, kFullRotationDamping, speed / kFullTurnSpeed);
    const float dt = world().time().deltaTime();
    // A damping of 3 with a frame of 0.02 s closes 6 percent of the remaining angle.
    const float angle = lerpAngle(transform().eulerAngles().y, wantedAngle, rotationDamping * dt);
    const float cameraHeight = lerp(transform().position().y, wantedHeight, heightDamping * dt);

    engine::Vec3 position = lookPoint - engine::forwardOf(engine::angleAxis(angle, kUp)) * distance;
    // The height eases on its own and replaces the look point's, which leaves the horizontal
    // distance unchanged.
    position.y = cameraHeight;
    transform().setPosition(position);
    // Aimed after the move, so the view is taken from the new position.
    transform().lookAt(lookPoint);
}

void SmoothFollow::registerClass(engine::Registry& registry) {
    registry.add<SmoothFollow>("SmoothFollow")
        .field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("offset", &SmoothFollow::offset)
        .field("CarRigidBody", &SmoothFollow::CarRigidBody)
        .routine("setUp", &SmoothFollow::setUp);
}

} // namespace game
