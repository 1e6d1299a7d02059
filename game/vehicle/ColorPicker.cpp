#include "game/vehicle/ColorPicker.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/menus/stored_index.h"
#include "game/vehicle/ColorLoader.h"

#include <algorithm>
#include <stdexcept>

namespace game {

void ColorPicker::SetColor(int id) {
    // A button without a paint of its own stores nothing.
    const engine::Color& paint = storedIndexEntry(Colors, "Colors", "SetColor", id);
    engine::GameObject* shown = world().findWithTag(scene_names::kPlayerTag);
    if (!shown) throw engine::MissingReference("no object tagged \"Player\" to paint");
    ColorLoader* loader = shown->getComponentInChildren<ColorLoader>();
    if (!loader) throw engine::MissingReference("'" + shown->path() + "' has no ColorLoader");
    if (!loader->mat) throw engine::MissingReference("the ColorLoader on '" + shown->path() + "' has no body material");
    // The stored number indexes the truck's own palette, which may hold the same paints in another
    // order: store where this paint sits there, so the play scene shows the paint picked here.
    const auto& own = loader->Colors;
    const auto found = std::find(own.begin(), own.end(), paint);
    if (found == own.end()) throw std::runtime_error("paint " + std::to_string(id) + " is not in the palette of '" + shown->path() + "'");
    engine::PreferenceStore& store = world().prefs();
    store.setInt(saved_state::truckColorKey(store.getInt(saved_state::kTruckID)), static_cast<int>(found - own.begin()));
    loader->mat->setColor(paint);
}

void ColorPicker::registerClass(engine::Registry& registry) {
    registry.add<ColorPicker>("ColorPicker").field("Colors", &ColorPicker::Colors).op("SetColor", &ColorPicker::SetColor);
}

} // namespace game
