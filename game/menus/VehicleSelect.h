#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/menus/scene_names.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Registry;
class Text;
}

namespace game {

// The cargo vehicle shop: one truck at a time on the stand, stepped with previous and next
// ("TruckID" follows every step), bought for coins, and played when owned: the play button loads
// the day or the night play scene. The garage uses it too, with `ownedOnly` set, to show the
// trucks the player owns.
class VehicleSelect : public engine::Component {
public:
    std::vector<std::string> vehicles; // truck templates by truck index, each holding an object tagged "Player"
    engine::Ref<engine::GameObject> point; // the stand: the shown model stands there, riding on it
    std::vector<int32_t> Values;           // price of each truck in coins
    engine::Ref<engine::GameObject> Lock;  // shown while the shown truck is not owned
    engine::Ref<engine::GameObject> Shop;  // shown when the shown truck costs more than the coins held
    engine::Ref<engine::GameObject> Buy;   // shown while the shown truck is not owned
    int32_t ID = 0;                        // the truck shown
    engine::Ref<engine::Text> TotalScore;
    engine::Ref<engine::Text> VehicleValue; // optional: the garage shows no price
    engine::Ref<engine::GameObject> Loading; // needed by the play button only
    std::string LevelNameDay = scene_names::kCargoPlay;
    std::string LevelNameNight = scene_names::kCargoPlay;
    // The garage: stepping passes over trucks not owned, and a stored truck not owned gives way to
    // an owned one.
    bool ownedOnly = false;

    void start() override;
    void NextVehicle();
    void PrevVehicle();
    void SelectVehicle();
    void BuyVehicle();

    static void registerClass(engine::Registry& registry);

private:
    bool owned(int truck) const;
    void step(int direction);
    void place();
    void showOwnership();
    void showPrice();

    engine::Ref<engine::GameObject> shownModel_; // the model on the stand, as placed
};

} // namespace game
