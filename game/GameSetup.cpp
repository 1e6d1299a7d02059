/*
 * Fills an engine registry with the game's component classes, so that scene data can name them.
 * One function passes the same registry down a flat list: a class on the list describes itself
 * through its static registerClass, while larger areas are handed to group functions that register
 * several classes at once. Nothing is returned or kept here, so the registry holds the whole
 * result. The list has to run before scene data that names these classes is loaded.
 */
#include "game/GameSetup.h"

#include "engine/core/World.h"
#include "game/ads/ads_vexa.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/SmoothFollow.h"
#include "game/cameras/dragable.h"
#include "game/cargo/AwardTrigger.h"
#include "game/cargo/CargoMapBuilder.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/Item.h"
#include "game/cargo/ItemManager.h"
#include "game/cargo/ItemTrigger.h"
#include "game/cargo/SwampTrigger.h"
#include "game/guidance/GuidanceSetup.h"
#include "game/menus/BusCard.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/LevelSelect.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/LoadMenu.h"
#include "game/menus/MainMenu.h"
#include "game/menus/Modes_Manager.h"
#include "game/menus/Truckselect.h"
#include "game/menus/Turntable.h"
#include "game/menus/VehicleSelect.h"
#include "game/menus/disableload.h"
#include "game/menus/loadingads.h"
#include "game/menus/mainmenu_component.h"
#include "game/menus/music.h"
#include "game/menus/truckSlect.h"
#include "game/presentation/MainUtility.h"
#include "game/route/GamePlay.h"
#include "game/route/RouteButtons.h"
#include "game/route/Pause.h"
#include "game/route/RouteGroundWarmup.h"
#include "game/route/RouteMapBuilder.h"
#include "game/route/TimerUp.h"
#include "game/route/changecontrol.h"
#include "game/route/props/PropsSetup.h"
#include "game/route/time_component.h"
#include "game/services/LeaderboardManager.h"
#include "game/settings/SettingsSetup.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/ColorLoader.h"
#include "game/vehicle/ColorPicker.h"
#include "game/vehicle/ControllSelection.h"
#include "game/vehicle/FlareLookAt.h"
#include "game/vehicle/InputSystem.h"
#include "game/vehicle/OnScreenControls.h"
#include "game/vehicle/SteeringWheel.h"
#include "game/vehicle/Trailer.h"
#include "game/vehicle/TruckAudio.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/TruckInput.h"
#include "game/vehicle/UpgradeLoader.h"
#include "game/vehicle/UpgradeSystem.h"
#include "game/vehicle/VehicleAudio2017.h"
#include "game/vehicle/VehicleController2017.h"
#include "game/vehicle/VehicleHorn.h"
#include "game/sound/BusAudio.h"
#include "game/sound/DriveSounds.h"
#include "game/vehicle/VehicleSpawner.h"

namespace game {

// To add a component, include its header and add its call here, or add it to the group function of
// its area, but not to both, or the class is registered twice. A class left out still compiles,
// yet the registry does not learn of it from this list.
void registerGameComponents(engine::Registry& registry) {
    GamePlay::registerClass(registry);
    // Covers AdManager1, ads_vexa and four further advert classes, which is why none of them has a
    // line of its own below.
    registerAdvertComponents(registry);
    registerServiceComponents(registry);
    RouteButtons::registerClass(registry);
    changecontrol::registerClass(registry);
    RouteMapBuilder::registerClass(registry);
    RouteGroundWarmup::registerClass(registry);
    CargoMapBuilder::registerClass(registry);
    // A group function in the nested guidance namespace, hence the qualifier; the classes below
    // are looked up from game itself.
    guidance::registerGuidanceComponents(registry);
    Truckselect::registerClass(registry);
    BusCard::registerClass(registry);
    LevelSelection::registerClass(registry);
    // A different class from Truckselect above despite the similar spelling; both need their line.
    truckSlect::registerClass(registry);
    Modes_Manager::registerClass(registry);
    // mainmenu and MainMenu differ only in letter case and are two classes, so neither line is a
    // duplicate of the other. Keep the case exact when editing.
    mainmenu::registerClass(registry);
    MainMenu::registerClass(registry);
    LoadMenu::registerClass(registry);
    loadingads::registerClass(registry);
    disableload::registerClass(registry);
    music::registerClass(registry);
    MainUtility::registerClass(registry);
    TruckController::registerClass(registry);
    TruckAudio::registerClass(registry);
    Trailer::registerClass(registry);
    TruckInput::registerClass(registry);
    // The two 2017 classes are registered alongside TruckController and TruckAudio, not in place
    // of them.
    VehicleController2017::registerClass(registry);
    VehicleAudio2017::registerClass(registry);
    InputSystem::registerClass(registry);
    OnScreenControls::registerClass(registry);
    SteeringWheel::registerClass(registry);
    CameraSwitch::registerClass(registry);
    FlareLookAt::registerClass(registry);
    VehicleHorn::registerClass(registry);
    BusAudio::registerClass(registry);
    DriveSounds::registerClass(registry);
    ControllSelection::registerClass(registry);
    CameraMove::registerClass(registry);
    dragable::registerClass(registry);
    SmoothFollow::registerClass(registry);
    LevelLoader::registerClass(registry);
    VehicleSpawner::registerClass(registry);
    ColorLoader::registerClass(registry);
    UpgradeLoader::registerClass(registry);
    LevelSelect::registerClass(registry);
    VehicleSelect::registerClass(registry);
    Turntable::registerClass(registry);
    ColorPicker::registerClass(registry);
    UpgradeSystem::registerClass(registry);
    ItemManager::registerClass(registry);
    Item::registerClass(registry);
    ItemTrigger::registerClass(registry);
    FinishTrigger::registerClass(registry);
    AwardTrigger::registerClass(registry);
    Pause::registerClass(registry);
    TimerUp::registerClass(registry);
    // Here `time` names a type of the game, not the C library function: lookup of a name before
    // `::` considers only namespaces, types and templates, so the function cannot get in the way.
    time::registerClass(registry);
    // This and the next call are group functions again; single classes may follow them, so read to
    // the end before deciding that a class is missing.
    registerSettingsComponents(registry);
    registerRouteProps(registry);
    SwampTrigger::registerClass(registry);
}

} // namespace game
