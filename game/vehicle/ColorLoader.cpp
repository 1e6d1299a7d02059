/*
 * Reads this truck's stored paint index once at start and puts the matching palette colour on its
 * body material.
 */
#include "game/vehicle/ColorLoader.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "game/menus/saved_state.h"
#include "game/menus/stored_index.h"

namespace game {

void ColorLoader::start() {
    // The suffix is this truck's own number as the scene wrote it, not "TruckID".
    const std::string key = saved_state::truckColorKey(std::string_view(CarID));
    const int paint = world().prefs().getInt(key);
    // Tested before the material, so a truck with an index out of range needs none. With 8 paints,
    // 7 is the last index that goes on to the palette lookup.
    if (paint < 0 || paint >= kPaintCount) return;
    if (!mat) throw engine::MissingReference("no body material set");
    mat->setColor(storedIndexEntry(Colors, "Colors", key, paint));
}

void ColorLoader::registerClass(engine::Registry& registry) {
    registry.add<ColorLoader>("ColorLoader")
        .field("Colors", &ColorLoader::Colors)
        .field("mat", &ColorLoader::mat)
        .field("CarID", &ColorLoader::CarID);
}

} // namespace game
