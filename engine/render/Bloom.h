#pragma once
#include "engine/render/PostEffect.h"

namespace engine {

class Registry;

// An image effect on a camera: bright parts glow. Bright pass, blurred at a reduced size, added back.
class Bloom : public PostEffect {
public:
    float threshold = 0.8f;   // brightness (0..1) where glow starts
    float intensity = 0.6f;
    int blurPasses = 3;       // more passes, wider glow (1..8; drawn as one pass at a quarter size per four)

    bool allowedAt(const QualitySettings& quality) const override;
    std::unique_ptr<GlPostPass> createPass() const override;
    static void describe(Registry& registry);
};

} // namespace engine
