#pragma once
#include "engine/render/PostEffect.h"

namespace engine {

// Smooth edges from one pass over the finished scene image, where the quality level asks for it
// instead of multisampling. The renderer keeps one and puts it first in every camera's chain.
class EdgeSmoothing : public PostEffect {
public:
    float edgeThreshold = 0.0625f; // the least local contrast (0..1) treated as an edge
    float subpixel = 0.75f;        // 0..1: how much a lone bright or dark pixel is softened

    bool allowedAt(const QualitySettings& quality) const override;
    std::unique_ptr<GlPostPass> createPass() const override;
};

} // namespace engine
