#include "platform/car/SteeringWheel.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

} // namespace

// Clockwise bearing of the pointer round the wheel's centre, degrees (screen y is up).
float SteeringWheel::pointerBearing(engine::Vec2 screenPosition) const {
    engine::Vec2 centre{0, 0};
    if (auto* ui = world().system<engine::UiSystem>()) centre = ui->screenCenter(gameObject());
    const engine::Vec2 d = screenPosition - centre;
    return glm::degrees(std::atan2(d.x, d.y));
}

void SteeringWheel::pointerDown(const engine::PointerEvent& e) {
    if (finger_) return;
    finger_ = e.fingerId;
    lastBearing_ = pointerBearing(e.position);
}

void SteeringWheel::pointerDrag(const engine::PointerEvent& e) {
    if (!finger_ || *finger_ != e.fingerId) return;
    const float bearing = pointerBearing(e.position);
    angle_ = std::clamp(angle_ + wrap180(bearing - lastBearing_), -maxAngle, maxAngle);
    lastBearing_ = bearing;
    showAngle();
}

void SteeringWheel::pointerUp(const engine::PointerEvent& e, bool) {
    if (finger_ && *finger_ == e.fingerId) finger_.reset();
}

void SteeringWheel::onDisable() { finger_.reset(); }

void SteeringWheel::update() {
    if (finger_) return;
    // The spring: back to the middle on unscaled time, so it also settles while paused.
    const float step = returnSpeed * world().time().unscaledDeltaTime();
    angle_ = angle_ > 0 ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step);
    showAngle();
}

void SteeringWheel::showAngle() {
    // A positive z turn is anticlockwise on the screen; steering right turns the picture clockwise.
    transform().setLocalEulerAngles({0, 0, -angle_});
}

void SteeringWheel::registerClass(engine::Registry& registry) {
    registry.add<SteeringWheel>("SteeringWheel")
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed);
}

} // namespace platform
