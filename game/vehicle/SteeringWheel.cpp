#include "game/vehicle/SteeringWheel.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kAtRest = 1e-6f; // degrees; closer to the middle than this the wheel is home
}

void SteeringWheel::start() {
    engine::GameObject& graphic = UI_Element->gameObject();
    rectT = graphic.getComponent<engine::UiRect>();
    auto* trigger = graphic.getComponent<engine::EventTrigger>();
    if (!trigger) trigger = &graphic.addComponent<engine::EventTrigger>();
    // The trigger may outlive this component: each listener checks it is still there.
    const engine::Ref<SteeringWheel> self(this);
    trigger->onDown([self](const engine::PointerEvent& e) {
        if (SteeringWheel* wheel = self.get()) wheel->PressEvent(e.position);
    });
    trigger->onDrag([self](const engine::PointerEvent& e) {
        if (SteeringWheel* wheel = self.get()) wheel->DragEvent(e.position);
    });
    trigger->onUp([self](const engine::PointerEvent& e) {
        if (SteeringWheel* wheel = self.get()) wheel->ReleaseEvent(e.position);
    });

    // Corners in screen space, y up: the top edge is the highest one.
    const auto corners = rectT->screenCorners();
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const engine::Vec2& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    const float width = right - left;
    const float height = top - bottom;
    centerPoint = {left + width / 2, top - height / 2};
}

float SteeringWheel::angleFromUp(engine::Vec2 pointer) const {
    const engine::Vec2 d = pointer - centerPoint;
    const float length = glm::length(d);
    if (length <= 0) return 0;
    return glm::degrees(std::acos(std::clamp(d.y / length, -1.0f, 1.0f)));
}

void SteeringWheel::PressEvent(engine::Vec2 pointer) {
    wheelBeingHeld = true;
    wheelPrevAngle = angleFromUp(pointer);
}

void SteeringWheel::DragEvent(engine::Vec2 pointer) {
    const float angle = angleFromUp(pointer);
    if (glm::length(pointer - centerPoint) > kDeadZonePixels) {
        // The angle from straight up grows clockwise on the right half and anticlockwise on the left.
        if (pointer.x > centerPoint.x) wheelAngle += angle - wheelPrevAngle;
        else wheelAngle -= angle - wheelPrevAngle;
    }
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(engine::Vec2 pointer) {
    DragEvent(pointer);
    wheelBeingHeld = false;
}

void SteeringWheel::update() {
    if (!wheelBeingHeld && std::abs(wheelAngle) > kAtRest) {
        const float step = wheelReleasedSpeed * world().time().deltaTime();
        if (step > std::abs(wheelAngle)) wheelAngle = 0;
        else wheelAngle += wheelAngle > 0 ? -step : step;
    }
    // A positive z turn is anticlockwise on the screen; a wheel turned right shows clockwise.
    UI_Element->transform().setLocalEulerAngles({0, 0, -wheelAngle});
}

void SteeringWheel::registerClass(engine::Registry& registry) {
    registry.add<SteeringWheel>("game.SteeringWheel")
        .field("UI_Element", &SteeringWheel::UI_Element)
        .field("rectT", &SteeringWheel::rectT)
        .field("centerPoint", &SteeringWheel::centerPoint)
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed)
        .field("wheelAngle", &SteeringWheel::wheelAngle)
        .field("wheelPrevAngle", &SteeringWheel::wheelPrevAngle)
        .field("wheelBeingHeld", &SteeringWheel::wheelBeingHeld);
}

} // namespace game
