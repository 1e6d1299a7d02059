#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class Registry;
}

namespace game {

// On every truck: tints its body material with the paint stored for it ("TruckColor" + CarID)
// when it starts. A stored index outside 0..7 leaves the material as it is.
class ColorLoader : public engine::Component {
public:
    std::vector<engine::Color> Colors; // the palette, at least 8 entries
    std::shared_ptr<engine::Material> mat; // the body material
    std::string CarID; // this truck's number in decimal ("0")

    static constexpr int kPaintCount = 8;

    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
