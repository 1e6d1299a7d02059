/*
 * Ties the grading settings to the renderer: allowedAt follows the quality level's colorGrading
 * flag and looks at none of the effect's own values, createPass hands out a new GL pass, and
 * describe registers the fields under their own names.
 */
#include "engine/render/ColorGrading.h"

#include "engine/core/Registry.h"
#include "engine/render/GlColorGradingPass.h"
#include "engine/render/Quality.h"

namespace engine {

bool ColorGrading::allowedAt(const QualitySettings& quality) const { return quality.colorGrading; }

std::unique_ptr<GlPostPass> ColorGrading::createPass() const { return std::make_unique<GlColorGradingPass>(); }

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
