#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/PointerHandler.h"

#include <optional>

namespace engine {
class Registry;
}

namespace platform {

// The package's on-screen steering wheel: a UI image the player grabs and turns. Dragging round
// its centre turns it (clockwise steers right); let go and it springs back to the middle. The
// picture turns with it.
class SteeringWheel : public engine::Component, public engine::PointerHandler {
public:
    float maxAngle = 200;    // wheel degrees for full lock either way
    float returnSpeed = 400; // degrees per second back to the middle once released

    // -1 (full left) .. 1 (full right).
    float value() const { return angle_ / maxAngle; }
    float angle() const { return angle_; }
    bool held() const { return finger_.has_value(); }

    void pointerDown(const engine::PointerEvent& e) override;
    void pointerDrag(const engine::PointerEvent& e) override;
    void pointerUp(const engine::PointerEvent& e, bool over) override;
    void update() override;
    void onDisable() override;

    static void registerClass(engine::Registry& registry);

private:
    float pointerBearing(engine::Vec2 screenPosition) const;
    void showAngle();

    std::optional<int> finger_;
    float lastBearing_ = 0;
    float angle_ = 0;
};

} // namespace platform
