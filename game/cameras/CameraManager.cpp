/*
 * Looks up cameras by object name and leaves one of them enabled. start launches setUp, which
 * waits for the end of the frame, fills Cams and shows CameraID. NextCam and ActivateCam go
 * through the same showOnly.
 */
#include "game/cameras/CameraManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace game {

void CameraManager::start() { startRoutine(setUp(), "setUp"); }

engine::Routine CameraManager::setUp() {
    // One slot per name, null until found, so an index means the same camera in both lists.
    Cams.assign(camerasName.size(), nullptr);
    canChangeCamera = true;
    co_await engine::EndOfFrame{};
    for (size_t i = 0; i < camerasName.size(); ++i)
        if (engine::GameObject* object = world().find(camerasName[i])) Cams[i] = object->getComponent<engine::Camera>();
    showOnly(CameraID);
}

void CameraManager::NextCam() {
    if (!canChangeCamera) return;
    // With three cameras CameraID runs 0, 1, 2, 0.
    CameraID = CameraID + 1 < int(Cams.size()) ? CameraID + 1 : 0;
    showOnly(CameraID);
}

void CameraManager::ActivateCam(int index) { showOnly(index); }

void CameraManager::showOnly(int index) {
    if (index < 0 || index >= int(Cams.size()))
        throw engine::MissingReference("camera " + std::to_string(index) + " is outside the list of " + std::to_string(Cams.size()));
    // All are switched off before the chosen one goes on, so a camera listed twice still ends up
    // enabled.
    for (auto& camera : Cams) {
        if (!camera) throw engine::MissingReference("a camera of the list was not found");
        camera->setEnabled(false);
    }
    Cams[size_t(index)]->setEnabled(true);
}

void CameraManager::registerClass(engine::Registry& registry) {
    registry.add<CameraManager>("CameraManager")
        .field("camerasName", &CameraManager::camerasName)
        .field("canChangeCamera", &CameraManager::canChangeCamera)
        .field("CameraID", &CameraManager::CameraID)
        .op("NextCam", &CameraManager::NextCam)
        .op("ActivateCam", &CameraManager::ActivateCam)
        .routine("setUp", &CameraManager::setUp);
}

} // namespace game
