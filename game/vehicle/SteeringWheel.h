#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

namespace engine {
class Graphic;
class Registry;
class UiRect;
}

namespace game {

// The cargo trucks' on-screen steering wheel: the player grabs the wheel graphic and turns it
// round its centre; let go, it winds back to the middle at `wheelReleasedSpeed`. Registered as
// "game.SteeringWheel": the bus package's own wheel already has the scene type "SteeringWheel".
class SteeringWheel : public engine::Component {
public:
    static constexpr float kDeadZonePixels = 20; // pointer this near the centre turns nothing

    engine::Ref<engine::Graphic> UI_Element; // the wheel graphic
    engine::Ref<engine::UiRect> rectT;       // its rectangle, taken at start
    engine::Vec2 centerPoint{0, 0};          // screen pixels, bottom-left origin
    float maximumSteeringAngle = 200;        // degrees either way
    float wheelReleasedSpeed = 200;          // degrees per second back to the middle
    float wheelAngle = 0;                    // positive: turned right
    float wheelPrevAngle = 0;
    bool wheelBeingHeld = false;

    // -1 (full left) .. 1 (full right).
    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    void PressEvent(engine::Vec2 pointer);
    void DragEvent(engine::Vec2 pointer);
    void ReleaseEvent(engine::Vec2 pointer);
    // Unsigned angle in degrees between straight up and the pointer as seen from the centre.
    float angleFromUp(engine::Vec2 pointer) const;
};

} // namespace game
