/*
 * Ties the bloom settings to the renderer: the quality level's bloom flag alone decides allowedAt,
 * createPass hands out a new GL pass, and describe registers the tunable fields by name.
 */
#include "engine/render/Bloom.h"

#include "engine/core/Registry.h"
#include "engine/render/GlBloomPass.h"
#include "engine/render/Quality.h"

namespace engine {

bool Bloom::allowedAt(const QualitySettings& quality) const { return quality.bloom; }

std::unique_ptr<GlPostPass> Bloom::createPass() const { return std::make_unique<GlBloomPass>(); }

void Bloom::describe(Registry& registry) {
    registry.add<Bloom>("Bloom")
        .field("threshold", &Bloom::threshold)
        .field("intensity", &Bloom::intensity)
        .field("blurPasses", &Bloom::blurPasses);
}

} // namespace engine
