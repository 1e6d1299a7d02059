/*
 * Passes a UI event's state to CameraMove's shared drag switch. start launches findOrbitCamera,
 * which at the end of the frame looks up the rig if cm is unset and disables this component when
 * no orbit camera is found.
 */
#include "game/cameras/DragCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/cameras/CameraMove.h"
#include "game/menus/scene_names.h"

namespace game {

void DragCamera::start() { startRoutine(findOrbitCamera(), "findOrbitCamera"); }

engine::Routine DragCamera::findOrbitCamera() {
    co_await engine::EndOfFrame{};
    if (!cm)
        if (engine::GameObject* rig = world().find(scene_names::kOrbitCameraRig)) cm = rig->getComponent<CameraMove>();
    if (!cm) setEnabled(false);
}

// The switch is static, so cm is not needed here.
void DragCamera::EnableDrag(bool state) { CameraMove::canDrag = state; }

void DragCamera::registerClass(engine::Registry& registry) {
    registry.add<DragCamera>("DragCamera")
        .field("cm", &DragCamera::cm)
        .op("EnableDrag", &DragCamera::EnableDrag)
        .routine("findOrbitCamera", &DragCamera::findOrbitCamera);
}

} // namespace game
