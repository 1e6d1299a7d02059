#include "engine/render/ColorGrading.h"

#include "engine/core/Registry.h"

namespace engine {

void ColorGrading::describe(Registry& registry) {
    registry.add<ColorGrading>("ColorGrading")
        .field("exposure", &ColorGrading::exposure)
        .field("contrast", &ColorGrading::contrast)
        .field("saturation", &ColorGrading::saturation)
        .field("lift", &ColorGrading::lift)
        .field("gamma", &ColorGrading::gamma)
        .field("gain", &ColorGrading::gain)
        .field("tint", &ColorGrading::tint);
}

} // namespace engine
