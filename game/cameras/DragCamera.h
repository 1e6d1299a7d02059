#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Registry;
}

namespace game {

class CameraMove;

// Turns the orbit cameras' player input on and off from UI events (every orbit camera at once,
// through CameraMove's shared switch).
class DragCamera : public engine::Component {
public:
    engine::Ref<CameraMove> cm; // unset: the one on "Camera-4-Orbit"

    void start() override;
    engine::Routine findOrbitCamera();
    void EnableDrag(bool state);

    static void registerClass(engine::Registry& registry);
};

} // namespace game
