#pragma once
#include <string_view>

// Scene names, tags and object names the game loads or looks up. Scenes and templates carry
// these texts, so renaming one here means renaming it in content/ too.
namespace game::scene_names {

// Scenes.
inline constexpr char kMainMenu[] = "MainMenu";
inline constexpr char kVehicleMenu[] = "selecttruck";
inline constexpr char kLevelMenu[] = "Level Selection";
inline constexpr char kRoutePlay[] = "truckgame 1";
inline constexpr char kCargoPlay[] = "MainLevel";
inline constexpr char kCargoPlayNight[] = "MainLevelNight";

// Components shared by menu, garage and play scenes skip their play work where the active
// scene's name contains one of these.
inline constexpr char kGarageMarker[] = "Garage";
inline constexpr char kMenuMarker[] = "Menu";

inline bool isGarageOrMenu(std::string_view sceneName) {
    return sceneName.find(kGarageMarker) != std::string_view::npos ||
           sceneName.find(kMenuMarker) != std::string_view::npos;
}

// Tags.
inline constexpr char kPlayerTag[] = "Player"; // the cargo truck, and the shop's display model
inline constexpr char kBusTag[] = "bus";
inline constexpr char kItemTag[] = "Item";
inline constexpr char kLuggageTag[] = "luggage";
inline constexpr char kPickUpTag[] = "pickluggage";
inline constexpr char kDropOffTag[] = "dropluggage";
inline constexpr char kFlareTag[] = "Flare";

// Object names.
inline constexpr char kMainCamera[] = "Main Camera";
inline constexpr char kOrbitCameraRig[] = "Camera-4-Orbit";

} // namespace game::scene_names
