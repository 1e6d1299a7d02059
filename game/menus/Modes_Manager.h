#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// In the route play scene: shows the green or the snow roads and terrain, as chosen in the
// vehicle menu (Truckselect::mode). With no choice made the scene keeps its own set-up.
class Modes_Manager : public engine::Component {
public:
    engine::Ref<engine::GameObject> greenroad_1, greenroad_2, greenroad_3, terror_green, green_trees;
    engine::Ref<engine::GameObject> snowroad_1, snowroad_2, snowroad_3, terror_snow;

    void start() override;

    // Whether a play scene may show the green or the snow set: the set the choice hides at start
    // is never shown in that scene, so what only it draws need not be built.
    static bool greenMayShow();
    static bool snowMayShow();

    static void registerClass(engine::Registry& registry);

private:
    void showGreen(bool shown);
    void showSnow(bool shown);
};

} // namespace game
