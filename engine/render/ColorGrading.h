#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/PostEffect.h"

namespace engine {

class Registry;

// An image effect on a camera: exposure, a lift/gamma/gain colour curve, contrast, saturation
// and a tint, applied to the camera image.
class ColorGrading : public PostEffect {
public:
    float exposure = 0;        // stops
    float contrast = 1;
    float saturation = 1;
    Color lift = Color::black();
    float gamma = 1;
    Color gain = Color::white();
    Color tint = Color::white();

    bool allowedAt(const QualitySettings& quality) const override;
    std::unique_ptr<GlPostPass> createPass() const override;
    static void describe(Registry& registry);
};

} // namespace engine
