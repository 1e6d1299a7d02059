#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// A free-flying camera for looking round a level: the mouse turns it (pitch held to -90..90),
// the movement axes move it along its view and sideways, space lifts it. Steps are per frame,
// not per second, so it flies while the game is paused; left shift doubles the step (0.4 for
// 0.2). It flies only while the camera on its object, if it has one, is the one switched on.
class flyControllerScript : public engine::Component {
public:
    float lookSpeed = 15;
    float moveSpeed = 15; // replaced every frame, so the default serves the first frame only
    float rotationX = 0;  // yaw, degrees
    float rotationY = 0;  // pitch, degrees

    static constexpr float kPitchLimit = 90;
    static constexpr float kStep = 0.2f;
    static constexpr float kFastStep = 0.4f;

    void update() override;
    void Main() {}

    static void registerClass(engine::Registry& registry);
};

} // namespace game
