/*
 * Switches between the scene's cameras and keeps the lens flares facing the active one. start
 * gathers the flares and fills element 0, so it has to run before a selection can reach them.
 * NextCamera only works out an index; SelectCamera does the switching for both kinds of call.
 */
#include "game/vehicle/CameraSwitch.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/FlareLookAt.h"

#include <stdexcept>
#include <string>

namespace game {

void CameraSwitch::start() {
    // Emptied first, so flares already set through the registered field are not listed twice.
    flares.clear();
    for (engine::GameObject* flare : world().findAllWithTag(scene_names::kFlareTag))
        if (auto* lookAt = flare->getComponent<FlareLookAt>()) flares.push_back(lookAt);
    mainCamera = world().find(scene_names::kMainCamera);
    if (cameras.empty()) throw std::out_of_range("cameras is empty: element 0 must hold the main camera");
    // Replaces whatever the scene put in element 0.
    cameras[0] = mainCamera;
}

void CameraSwitch::NextCamera() {
    // With three cameras the index goes 0, 1, 2 and back to 0. An empty list gives 0, which
    // SelectCamera rejects.
    currentCamera = currentCamera + 1 < static_cast<int>(cameras.size()) ? currentCamera + 1 : 0;
    SelectCamera(currentCamera);
}

void CameraSwitch::SelectCamera(int id) {
    // Checked before anything is switched off: a bad id must not leave the scene with no camera.
    if (id < 0 || id >= static_cast<int>(cameras.size()))
        throw std::out_of_range("camera " + std::to_string(id) + " is outside cameras (" +
                                std::to_string(cameras.size()) + ")");
    engine::GameObject& chosen = *cameras[static_cast<size_t>(id)];
    // The chosen camera is switched off with the rest and then on again, so no two in the list are
    // left active. Empty entries are skipped.
    for (auto& camera : cameras)
        if (camera) camera->setActive(false);
    chosen.setActive(true);
    // A flare destroyed since start has nothing left to turn.
    for (auto& flare : flares)
        if (flare) flare->cam = &chosen;
}

void CameraSwitch::registerClass(engine::Registry& registry) {
    registry.add<CameraSwitch>("CameraSwitch")
        .field("mainCamera", &CameraSwitch::mainCamera)
        .field("cameras", &CameraSwitch::cameras)
        .field("currentCamera", &CameraSwitch::currentCamera)
        .field("flares", &CameraSwitch::flares)
        .op("NextCamera", &CameraSwitch::NextCamera)
        .op("SelectCamera", &CameraSwitch::SelectCamera);
}

} // namespace game
