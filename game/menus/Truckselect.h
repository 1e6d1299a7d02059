#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// The route vehicle menu: shows one of three buses, stores the chosen one under "truck" and the
// road variant in `mode`, then opens the level menu.
class Truckselect : public engine::Component {
public:
    engine::Ref<engine::GameObject> truck1, truck2, truck3;
    engine::Ref<engine::GameObject> modespanel;

    // The chosen road variant: 1 green, 2 snow, 0 none yet. Shared and kept in memory for the
    // whole run (never saved), so the play scene can read it after any number of loads.
    static inline int mode = 0;

    void start() override;
    void Next();
    void Previous();
    void Select();
    void Mode_1();
    void Mode_2();
    void MainMenu();
    // The road panel's close button: back to the buses without choosing roads.
    void CloseModes();
    // Advert handlers the vehicle menu carries; they ask for nothing.
    void AdsTruckselection() {}
    void Adsmodes() {}
    void FullscreenAd() {}

    static void registerClass(engine::Registry& registry);

private:
    // Shows `shown` and hides the other two.
    void show(engine::Ref<engine::GameObject>& shown);
    void chooseRoads(int variant);
};

} // namespace game
