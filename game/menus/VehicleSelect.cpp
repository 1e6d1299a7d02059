#include "game/menus/VehicleSelect.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/menus/saved_state.h"
#include "game/menus/stored_index.h"

namespace game {

bool VehicleSelect::owned(int truck) const { return saved_state::flag(world().prefs(), saved_state::truckKey(truck)); }

void VehicleSelect::start() {
    engine::PreferenceStore& store = world().prefs();
    const int stored = store.getInt(saved_state::kTruckID);
    const int count = static_cast<int>(vehicles.size());
    // A truck this list does not hold (in the garage, one that takes neither paint nor upgrades)
    // gives way to the first one, and with ownedOnly to the first owned one; the store then names
    // the truck shown, so every reader of "TruckID" here agrees with the stand.
    ID = stored >= 0 && stored < count ? stored : 0;
    if (ownedOnly && !owned(ID))
        for (int truck = 0; truck < count; ++truck)
            if (owned(truck)) {
                ID = truck;
                break;
            }
    if (ID != stored) store.setInt(saved_state::kTruckID, ID);
    place();
    TotalScore->text = std::to_string(store.getInt(saved_state::kCoins));
    showPrice();
    showOwnership();
}

void VehicleSelect::place() {
    const std::string& model = storedIndexEntry(vehicles, "vehicles", saved_state::kTruckID, ID);
    engine::GameObject& stand = point.required();
    const engine::Transform& at = stand.transform();
    shownModel_ = world().instantiate(model, at.position(), at.rotation(), &stand);
}

void VehicleSelect::showOwnership() {
    const bool isOwned = owned(ID);
    Lock->setActive(!isOwned);
    Buy->setActive(!isOwned);
}

// The garage shows no price: there the label is optional.
void VehicleSelect::showPrice() {
    engine::Text* label = VehicleValue.get();
    if (!label) return;
    label->text = std::to_string(storedIndexEntry(Values, "Values", saved_state::kTruckID, ID));
}

void VehicleSelect::step(int direction) {
    const int count = static_cast<int>(vehicles.size());
    for (int next = ID + direction; next >= 0 && next < count; next += direction)
        if (!ownedOnly || owned(next)) {
            ID = next;
            break;
        }
    world().prefs().setInt(saved_state::kTruckID, ID);
    // At either end the model is still replaced with a fresh one of the same truck. The whole
    // model goes, also one whose "Player" is a part of it (a truck with its trailer), and at once:
    // the new model's parts that look for the "Player" this frame find their own.
    if (engine::GameObject* shown = shownModel_.get()) {
        shown->setActive(false);
        world().destroy(*shown);
    }
    place();
    showOwnership();
    showPrice();
}

void VehicleSelect::NextVehicle() { step(+1); }
void VehicleSelect::PrevVehicle() { step(-1); }

void VehicleSelect::SelectVehicle() {
    if (!owned(ID)) return;
    engine::PreferenceStore& store = world().prefs();
    store.setInt(saved_state::kTruckID, ID);
    Loading->setActive(true);
    world().loadScene(saved_state::flag(store, saved_state::kNightMode) ? LevelNameNight : LevelNameDay);
}

void VehicleSelect::BuyVehicle() {
    engine::PreferenceStore& store = world().prefs();
    const int32_t price = storedIndexEntry(Values, "Values", saved_state::kTruckID, ID);
    const int32_t coins = store.getInt(saved_state::kCoins);
    if (coins < price) {
        Shop->setActive(true);
        return;
    }
    saved_state::setFlag(store, saved_state::truckKey(ID), true);
    store.setInt(saved_state::kCoins, coins - price);
    Lock->setActive(false);
    Buy->setActive(false);
    TotalScore->text = std::to_string(store.getInt(saved_state::kCoins));
}

void VehicleSelect::registerClass(engine::Registry& registry) {
    registry.add<VehicleSelect>("VehicleSelect")
        .field("vehicles", &VehicleSelect::vehicles)
        .field("point", &VehicleSelect::point)
        .field("Values", &VehicleSelect::Values)
        .field("Lock", &VehicleSelect::Lock)
        .field("Shop", &VehicleSelect::Shop)
        .field("Buy", &VehicleSelect::Buy)
        .field("ID", &VehicleSelect::ID)
        .field("TotalScore", &VehicleSelect::TotalScore)
        .field("VehicleValue", &VehicleSelect::VehicleValue)
        .field("Loading", &VehicleSelect::Loading)
        .field("LevelNameDay", &VehicleSelect::LevelNameDay)
        .field("LevelNameNight", &VehicleSelect::LevelNameNight)
        .field("ownedOnly", &VehicleSelect::ownedOnly)
        .op("NextVehicle", &VehicleSelect::NextVehicle)
        .op("PrevVehicle", &VehicleSelect::PrevVehicle)
        .op("SelectVehicle", &VehicleSelect::SelectVehicle)
        .op("BuyVehicle", &VehicleSelect::BuyVehicle);
}

} // namespace game
