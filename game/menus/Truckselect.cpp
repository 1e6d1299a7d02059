/*
 * The active flags of the three buses are the only record of which one is on show, and Next,
 * Previous and Select all read them. Select stores the bus and opens the road panel; a road button
 * there sets the variant and loads the level menu. Closing the panel keeps the stored bus.
 */
#include "game/menus/Truckselect.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/saved_state.h"

namespace game {

namespace {
constexpr int kLevelMenuBuildIndex = 2;
constexpr int kDefaultTruck = 3;
constexpr int kGreenRoads = 1;
constexpr int kSnowRoads = 2;
}

// Runs at each start of the menu, so an earlier choice is replaced by truck 3 until Select stores
// another.
void Truckselect::start() { world().prefs().setInt(saved_state::kRouteTruck, kDefaultTruck); }

void Truckselect::show(engine::Ref<engine::GameObject>& shown) {
    // Compares addresses, so the bus about to be shown is not switched off first.
    for (auto* bus : {&truck1, &truck2, &truck3})
        if (bus != &shown) (*bus)->setActive(false);
    shown->setActive(true);
}

void Truckselect::Next() {
    // The else matters: show changes the flags tested below, so separate ifs would carry one press
    // from truck1 through truck2 and truck3 back to truck1.
    if (truck1->activeSelf()) show(truck2);
    else if (truck2->activeSelf()) show(truck3);
    else if (truck3->activeSelf()) show(truck1);
}

void Truckselect::Previous() {
    if (truck1->activeSelf()) show(truck3);
    else if (truck2->activeSelf()) show(truck1);
    else if (truck3->activeSelf()) show(truck2);
}

void Truckselect::Select() {
    int chosen = 0;
    if (truck1->activeSelf()) chosen = 1;
    else if (truck2->activeSelf()) chosen = 2;
    else if (truck3->activeSelf()) chosen = 3;
    // With no bus active chosen stays 0, and the stored truck is left as it was.
    if (chosen != 0) world().prefs().setInt(saved_state::kRouteTruck, chosen);
    modespanel->setActive(true);
}

void Truckselect::chooseRoads(int variant) {
    mode = variant;
    world().loadSceneAsync(kLevelMenuBuildIndex);
}

void Truckselect::Mode_1() { chooseRoads(kGreenRoads); }
void Truckselect::Mode_2() { chooseRoads(kSnowRoads); }
void Truckselect::MainMenu() { world().loadScene("MainMenu"); }
void Truckselect::CloseModes() { modespanel->setActive(false); }

void Truckselect::registerClass(engine::Registry& registry) {
    registry.add<Truckselect>("Truckselect")
        .field("truck1", &Truckselect::truck1)
        .field("truck2", &Truckselect::truck2)
        .field("truck3", &Truckselect::truck3)
        .field("modespanel", &Truckselect::modespanel)
        .op("Next", &Truckselect::Next)
        .op("Previous", &Truckselect::Previous)
        .op("Select", &Truckselect::Select)
        .op("Mode_1", &Truckselect::Mode_1)
        .op("Mode_2", &Truckselect::Mode_2)
        .op("MainMenu", &Truckselect::MainMenu)
        .op("CloseModes", &Truckselect::CloseModes)
        .op("AdsTruckselection", &Truckselect::AdsTruckselection)
        .op("Adsmodes", &Truckselect::Adsmodes)
        .op("FullscreenAd", &Truckselect::FullscreenAd);
}

} // namespace game
