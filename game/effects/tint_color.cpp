/*
 * Keeps a material's "_TintColor" and its main colour in step; take() must receive a material
 * before tint() or setTint() is called.
 */
#include "game/effects/tint_color.h"

#include "engine/render/Material.h"

#include <algorithm>

namespace game {

const std::string& tintColorProperty() {
    static const std::string name = "_TintColor";
    return name;
}

void TintedMaterial::take(std::shared_ptr<engine::Material> material) {
    material_ = std::move(material);
    if (!material_) return;
    base_ = material_->color();
    if (!material_->hasColor(tintColorProperty())) material_->setColor(tintColorProperty(), engine::Color::white());
    tint_ = material_->colorProperty(tintColorProperty());
}

engine::Color TintedMaterial::tint() const { return material_->get(tint_, engine::Color::white()); }

void TintedMaterial::setTint(const engine::Color& tint) {
    material_->set(tint_, tint);
    // Multiplies the stored base, not the current colour, so tints do not pile up: base alpha 0.8
    // with tint alpha 2.5 stays 0.8.
    material_->setColor({base_.r * tint.r, base_.g * tint.g, base_.b * tint.b, base_.a * std::clamp(tint.a, 0.0f, 1.0f)});
}

} // namespace game
