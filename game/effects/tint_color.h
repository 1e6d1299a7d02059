#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>

namespace game {

// The material colour the light shafts and volumes drive.
const std::string& tintColorProperty();

// A material driven through "_TintColor". The renderer draws the main colour, so each new tint is
// also multiplied into the main colour the material had when it was taken (alpha kept in 0..1),
// and what the components write is what is seen.
class TintedMaterial {
public:
    void take(std::shared_ptr<engine::Material> material);
    bool taken() const { return material_ != nullptr; }
    engine::Color tint() const;
    void setTint(const engine::Color& tint);

private:
    std::shared_ptr<engine::Material> material_;
    engine::MaterialProperty<engine::Color> tint_; // found once: the tint changes every frame
    engine::Color base_;
};

} // namespace game
