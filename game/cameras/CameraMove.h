#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/input/Input.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// The player's orbit camera: it sits on a sphere round its target and looks at it. While the
// shared switch `canDrag` is on, one finger (or the mouse) orbits it and the scroll wheel zooms;
// while it is off the camera keeps its angles and follows the target (the chase view).
class CameraMove : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;   // the object orbited
    engine::Ref<engine::GameObject> targetob; // the "bus", once found
    float distance = 1.5f;
    int cameraSpeed = 5;  // position interpolation factor, clamped to 0..1: any positive value lands at once
    float xSpeed = 175;   // yaw gain of a drag
    float ySpeed = 75;    // pitch gain of a drag
    int yMinLimit = 10;   // degrees
    int yMaxLimit = 80;   // degrees
    float minDistance = 0.5f;
    float maxDistance = 1.5f;
    float x = 0; // yaw, degrees
    float y = 0; // pitch, degrees
    engine::Touch touch; // the last touch read for dragging
    bool isGarage = false; // keeps the target set in the scene
    float newXValue = -15; // yaw given one frame after start
    float yOffset = 0;     // height added to the target's position for the orbit centre

    // Player input on every orbit camera at once; off is the chase view.
    static bool canDrag;

    // Wraps an angle below -360 or above 360 once, then limits it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void start() override;
    void lateUpdate() override;

    engine::Routine setUp();
    // Takes over a "bus" 0.2 s after start, orbiting on from where the camera stands.
    engine::Routine gaettarget();

    static void registerClass(engine::Registry& registry);

private:
    void drag(const engine::Input& input);
    void applyPose();
};

} // namespace game
