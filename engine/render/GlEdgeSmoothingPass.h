#pragma once
#include "engine/render/EdgeSmoothing.h"
#include "engine/render/GlPostPass.h"

namespace engine {

// One full-screen pass that blends each edge pixel with its neighbour across the edge by its place
// along the stair step (content/shaders/edge_smoothing.frag).
class GlEdgeSmoothingPass : public GlPostPassFor<EdgeSmoothing> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;

protected:
    int drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                   const PostContext& context) override;

private:
    GlProgram program_;
    GLint sourceTexel_ = -1, edgeThreshold_ = -1, subpixel_ = -1;
};

} // namespace engine
