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
    if (material_) base_ = material_->color();
}

engine::Color TintedMaterial::tint() const { return material_->getColor(tintColorProperty(), engine::Color::white()); }

void TintedMaterial::setTint(const engine::Color& tint) {
    material_->setColor(tintColorProperty(), tint);
    material_->setColor({base_.r * tint.r, base_.g * tint.g, base_.b * tint.b, base_.a * std::clamp(tint.a, 0.0f, 1.0f)});
}

} // namespace game
