#pragma once
#include "engine/prefs/PreferenceStore.h"

#include <cstdint>
#include <string>
#include <string_view>

// Every preference key the game reads or writes. These texts are what players' saved
// progress is stored under: renaming one loses that value for everybody.
namespace game::saved_state {

// Flags are stored as 3 for on and 0 for off; any other value counts as off.
inline constexpr int32_t kOn = 3;
inline constexpr int32_t kOff = 0;

constexpr bool isOn(int32_t stored) { return stored == kOn; }

inline bool flag(const engine::PreferenceStore& store, std::string_view key) {
    return isOn(store.getInt(std::string(key)));
}

inline void setFlag(engine::PreferenceStore& store, std::string_view key, bool on) {
    store.setInt(std::string(key), on ? kOn : kOff);
}

// First run and display housekeeping.
inline constexpr char kFirstRun[] = "FirstRun";
inline constexpr char kSea[] = "Sea"; // written with the first-run defaults, never read
inline constexpr char kLoaded[] = "Loaded";
inline constexpr char kOverlay[] = "Overlay"; // read, never written

// Cargo mode: economy and the choices carried from the menus into the play scene.
inline constexpr char kCoins[] = "Coins";
inline constexpr char kLevelID[] = "LevelID";
inline constexpr char kTruckID[] = "TruckID";
inline constexpr char kNightMode[] = "NightMode";

// Route mode. Keys are case-sensitive: "truck" is not the cargo "Truck" + n, and "Levels"
// is not "Level" + n.
inline constexpr char kLevels[] = "Levels";
inline constexpr char kRouteTruck[] = "truck";
// The value "levelslide" + n holds once route level n may be played.
inline constexpr char kUnlocked[] = "unlocked";

// Controls: 0 arrow buttons, 1 steering wheel, 2 tilt. The spelling is the stored key.
inline constexpr char kControll[] = "Controll";

// Graphics and sound settings.
inline constexpr char kQuality[] = "Quality";
inline constexpr char kResolution[] = "Resolution";
inline constexpr char kViewDistance[] = "ViewDistance";
inline constexpr char kAmbientSound[] = "AmbientSound";
inline constexpr char kColorGrading[] = "ColorGrading";
inline constexpr char kBloom[] = "Bloom";
inline constexpr char kFog[] = "Fog";
inline constexpr char kShowFPS[] = "ShowFPS";

// Composed keys: the prefix followed by the number in plain decimal digits ("Level0").
inline std::string composedKey(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

inline std::string levelKey(int n) { return composedKey("Level", n); }            // cargo level bought
inline std::string truckKey(int n) { return composedKey("Truck", n); }            // truck owned
inline std::string firstKey(int levelId) { return composedKey("First", levelId); } // best time stored
inline std::string minutesKey(int levelId) { return composedKey("Minutes", levelId); }
inline std::string secondsKey(int levelId) { return composedKey("Seconds", levelId); }
inline std::string engineKey(int truckId) { return composedKey("Engine", truckId); }
inline std::string speedKey(int truckId) { return composedKey("Speed", truckId); }
inline std::string fuelKey(int truckId) { return composedKey("Fuel", truckId); }
inline constexpr char kTruckColorPrefix[] = "TruckColor";
inline std::string truckColorKey(int truckId) { return composedKey(kTruckColorPrefix, truckId); }
// A truck's paint key from its number as the scene wrote it ("0"), taken as it stands.
inline std::string truckColorKey(std::string_view carId) { return std::string(kTruckColorPrefix) + std::string(carId); }
inline std::string levelslideKey(int n) { return composedKey("levelslide", n); } // route level unlocked
inline std::string routeDoneKey(int n) { return composedKey("RouteDone", n); }    // flag: route level n delivered once

// Route level n has been delivered: its flag, or, in a store written before the flag was kept, the
// next level unlocked (delivering a level is what unlocks the next).
inline bool routeLevelDelivered(const engine::PreferenceStore& store, int n) {
    return flag(store, routeDoneKey(n)) || store.getString(levelslideKey(n + 1)) == kUnlocked;
}

} // namespace game::saved_state
