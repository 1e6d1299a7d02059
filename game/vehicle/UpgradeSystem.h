#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Registry;
class Text;
}

namespace game {

// The garage's upgrade menu: sells engine, top-speed and fuel levels of the selected truck
// ("TruckID") for coins, one level per purchase up to maxUpgradeLevel, each stored at once. It
// holds the three levels from LoadUpgrade (run at start, and again when the garage shows another
// truck) until the next LoadUpgrade.
class UpgradeSystem : public engine::Component {
public:
    int32_t tEngine = 0;
    int32_t tSpeed = 0;
    int32_t tFuel = 0;
    int32_t maxUpgradeLevel = 10;
    engine::Ref<engine::Text> ScoreTXT;
    engine::Ref<engine::Text> EngineTXT;
    engine::Ref<engine::Text> SpeedTXT;
    engine::Ref<engine::Text> FuelTXT;
    // Coin price of the next level, by current level.
    std::vector<int32_t> enginePrice;
    std::vector<int32_t> speedPrice;
    std::vector<int32_t> fuelPrice;
    engine::Ref<engine::Text> enginePriceText;
    engine::Ref<engine::Text> speedPriceText;
    engine::Ref<engine::Text> fuelPriceText;
    engine::Ref<engine::GameObject> Shop; // shown when the coins do not exceed the price

    void start() override;
    void LoadUpgrade();
    void EngineUpgrade();
    void SpeedUpgrade();
    void FuelUpgrade();
    // Shows or hides the menu, for an owned truck only.
    void ToggleUpgradeMenu(engine::GameObject* target);

    static void registerClass(engine::Registry& registry);

private:
    // One kind of upgrade: its level, stored key, price list and labels.
    struct Kind {
        int32_t& level;
        std::string (*key)(int truckId);
        const std::vector<int32_t>& prices;
        const char* pricesName;
        engine::Ref<engine::Text>& levelText;
        engine::Ref<engine::Text>& priceText;
    };
    Kind engineKind();
    Kind speedKind();
    Kind fuelKind();

    std::string levelKeyOf(const Kind& kind) const;
    void upgrade(const Kind& kind);
    void showLevel(const Kind& kind);
    void showPrice(const Kind& kind);
    void showCoins();
};

} // namespace game
