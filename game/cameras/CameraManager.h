#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace engine {
class Camera;
class Registry;
}

namespace game {

// Keeps one camera of a named list switched on: NextCam steps through the list (after the last,
// the first), ActivateCam shows one without moving the step.
class CameraManager : public engine::Component {
public:
    std::vector<engine::Ref<engine::Camera>> Cams; // from camerasName, at the end of the first frame
    std::vector<std::string> camerasName;
    bool canChangeCamera = false;
    int CameraID = 0;

    void start() override;
    engine::Routine setUp();
    void NextCam();
    void ActivateCam(int index);

    static void registerClass(engine::Registry& registry);

private:
    void showOnly(int index);
};

} // namespace game
