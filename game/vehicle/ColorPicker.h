#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

#include <vector>

namespace engine {
class Registry;
}

namespace game {

// The garage's paint buttons: stores the pressed paint for the selected truck
// ("TruckColor" + "TruckID") and paints the truck on show at once. The number stored is the
// paint's place in that truck's own palette: the button's id when the palettes agree.
class ColorPicker : public engine::Component {
public:
    std::vector<engine::Color> Colors; // by button id; every truck's palette holds these paints

    void SetColor(int id);

    static void registerClass(engine::Registry& registry);
};

} // namespace game
