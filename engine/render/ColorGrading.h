#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Registry;

// An image effect on a camera: exposure, a lift/gamma/gain colour curve, contrast, saturation
// and a tint, applied to the finished camera image.
class ColorGrading : public Component {
public:
    float exposure = 0;        // stops
    float contrast = 1;
    float saturation = 1;
    Color lift = Color::black();
    float gamma = 1;
    Color gain = Color::white();
    Color tint = Color::white();

    static void describe(Registry& registry);
};

} // namespace engine
