#pragma once
#include "engine/core/Component.h"

namespace engine {

class Registry;

// An image effect on a camera: bright parts glow. Bright pass, blurred at half size, added back.
class Bloom : public Component {
public:
    float threshold = 0.8f;   // brightness (0..1) where glow starts
    float intensity = 0.6f;
    int blurPasses = 3;       // more passes, wider glow

    static void describe(Registry& registry);
};

} // namespace engine
