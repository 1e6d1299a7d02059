/*
 * Sells upgrade levels for coins and keeps the menu's labels in step with the preference store.
 * engineKind, speedKind and fuelKind each bundle one level with its key, prices and labels, so
 * loading, showing and buying share the same code. LoadUpgrade must run before a purchase, because
 * upgrade trusts the level held in memory and reads only the coins and the truck number afresh.
 */
#include "game/vehicle/UpgradeSystem.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/menus/saved_state.h"
#include "game/menus/stored_index.h"

namespace game {

namespace {
constexpr char kCompleted[] = "Completed";
constexpr char kPriceSuffix[] = " $";
}

// The Kind refers to this component's own members and copies none of them, so a write to its level
// changes tEngine itself. It must not outlive the component.
UpgradeSystem::Kind UpgradeSystem::engineKind() {
    return {tEngine, saved_state::engineKey, enginePrice, "enginePrice", EngineTXT, enginePriceText};
}
UpgradeSystem::Kind UpgradeSystem::speedKind() {
    return {tSpeed, saved_state::speedKey, speedPrice, "speedPrice", SpeedTXT, speedPriceText};
}
UpgradeSystem::Kind UpgradeSystem::fuelKind() {
    return {tFuel, saved_state::fuelKey, fuelPrice, "fuelPrice", FuelTXT, fuelPriceText};
}

// The truck number is read afresh for every key.
std::string UpgradeSystem::levelKeyOf(const Kind& kind) const { return kind.key(world().prefs().getInt(saved_state::kTruckID)); }

void UpgradeSystem::start() { LoadUpgrade(); }

// Fills each level from the store before its labels are drawn; showLevel and showPrice read the
// level in memory.
void UpgradeSystem::LoadUpgrade() {
    const Kind kinds[] = {engineKind(), speedKind(), fuelKind()};
    for (const Kind& kind : kinds) {
        // Allowed through a const Kind because level is a reference: the constness covers the
        // binding, not the number behind it.
        kind.level = world().prefs().getInt(levelKeyOf(kind));
        showLevel(kind);
    }
    showCoins();
    for (const Kind& kind : kinds) showPrice(kind);
}

void UpgradeSystem::showLevel(const Kind& kind) {
    kind.levelText->text = std::to_string(kind.level) + " /" + std::to_string(maxUpgradeLevel);
}

// A finished kind reads "Completed" (the level at maxUpgradeLevel, so the label and the refusal to
// sell agree); otherwise the next level's price.
void UpgradeSystem::showPrice(const Kind& kind) {
    // With a maximum of 10, level 10 reads "Completed" and its price is not looked up, so the
    // price list needs entries 0 to 9. At level 0 a first entry of 500 reads "500 $".
    kind.priceText->text = kind.level >= maxUpgradeLevel
                               ? std::string(kCompleted)
                               : std::to_string(storedIndexEntry(kind.prices, kind.pricesName, levelKeyOf(kind), kind.level)) + kPriceSuffix;
}

void UpgradeSystem::showCoins() { ScoreTXT->text = std::to_string(world().prefs().getInt(saved_state::kCoins)); }

void UpgradeSystem::upgrade(const Kind& kind) {
    // A finished kind ends here without a message, before the price lookup could go past the last
    // sold level.
    if (kind.level >= maxUpgradeLevel) return;
    engine::PreferenceStore& store = world().prefs();
    const int32_t coins = store.getInt(saved_state::kCoins);
    // Indexed by the level before the purchase, and looked up before anything is stored, so a
    // lookup that throws leaves coins and level unchanged.
    const int32_t price = storedIndexEntry(kind.prices, kind.pricesName, levelKeyOf(kind), kind.level);
    // The coins must exceed the price: exactly the price is not enough.
    if (coins <= price) {
        Shop->setActive(true);
        return;
    }
    // With a price of 500, 501 coins buy the level and leave 1, while 500 coins only open the
    // shop.
    store.setInt(saved_state::kCoins, coins - price);
    // Raised before it is stored and shown: the store gets the new level, and showPrice moves on
    // to the next price or to "Completed".
    kind.level += 1;
    store.setInt(levelKeyOf(kind), kind.level);
    showCoins();
    showLevel(kind);
    showPrice(kind);
}

void UpgradeSystem::EngineUpgrade() { upgrade(engineKind()); }
void UpgradeSystem::SpeedUpgrade() { upgrade(speedKind()); }
void UpgradeSystem::FuelUpgrade() { upgrade(fuelKind()); }

void UpgradeSystem::ToggleUpgradeMenu(engine::GameObject* target) {
    engine::PreferenceStore& store = world().prefs();
    // Ownership comes first, so for a truck that is not owned the call does nothing, even without
    // a target.
    if (!saved_state::flag(store, saved_state::truckKey(store.getInt(saved_state::kTruckID)))) return;
    if (!target) throw engine::MissingReference("ToggleUpgradeMenu has no menu to show or hide");
    target->setActive(!target->activeSelf());
}

void UpgradeSystem::registerClass(engine::Registry& registry) {
    registry.add<UpgradeSystem>("UpgradeSystem")
        .field("tEngine", &UpgradeSystem::tEngine)
        .field("tSpeed", &UpgradeSystem::tSpeed)
        .field("tFuel", &UpgradeSystem::tFuel)
        .field("maxUpgradeLevel", &UpgradeSystem::maxUpgradeLevel)
        .field("ScoreTXT", &UpgradeSystem::ScoreTXT)
        .field("EngineTXT", &UpgradeSystem::EngineTXT)
        .field("SpeedTXT", &UpgradeSystem::SpeedTXT)
        .field("FuelTXT", &UpgradeSystem::FuelTXT)
        .field("enginePrice", &UpgradeSystem::enginePrice)
        .field("speedPrice", &UpgradeSystem::speedPrice)
        .field("fuelPrice", &UpgradeSystem::fuelPrice)
        .field("enginePriceText", &UpgradeSystem::enginePriceText)
        .field("speedPriceText", &UpgradeSystem::speedPriceText)
        .field("fuelPriceText", &UpgradeSystem::fuelPriceText)
        .field("Shop", &UpgradeSystem::Shop)
        .op("LoadUpgrade", &UpgradeSystem::LoadUpgrade)
        .op("EngineUpgrade", &UpgradeSystem::EngineUpgrade)
        .op("SpeedUpgrade", &UpgradeSystem::SpeedUpgrade)
        .op("FuelUpgrade", &UpgradeSystem::FuelUpgrade)
        .op("ToggleUpgradeMenu", &UpgradeSystem::ToggleUpgradeMenu);
}

} // namespace game
