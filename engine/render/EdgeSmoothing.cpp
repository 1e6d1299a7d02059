/*
 * Lets the quality level's edgeSmoothing flag decide whether the effect is allowed, and creates
 * its GL pass.
 */
#include "engine/render/EdgeSmoothing.h"

#include "engine/render/GlEdgeSmoothingPass.h"
#include "engine/render/Quality.h"

namespace engine {

bool EdgeSmoothing::allowedAt(const QualitySettings& quality) const { return quality.edgeSmoothing; }

std::unique_ptr<GlPostPass> EdgeSmoothing::createPass() const { return std::make_unique<GlEdgeSmoothingPass>(); }

} // namespace engine
