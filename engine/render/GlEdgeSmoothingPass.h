#pragma once
#include "engine/render/EdgeSmoothing.h"
#include "engine/render/GlColorGradingPass.h"
#include "engine/render/GlPostPass.h"

namespace engine {

// One full-screen pass that blends each edge pixel with its neighbour across the edge by its place
// along the stair step (content/shaders/edge_smoothing.frag). Colour grading right after it in the
// chain goes into the same pass (edge_smoothing_graded.frag).
class GlEdgeSmoothingPass : public GlPostPassFor<EdgeSmoothing> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;
    bool takesAlong(const PostEffect& next) const override;
    int drawWithNext(const PostEffect& effect, const PostEffect& next, const PostSource& source, const PostTarget& target,
                     const PostContext& context) override;

protected:
    int drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                   const PostContext& context) override;

private:
    struct SmoothingUniforms {
        GLint sourceTexel = -1, edgeThreshold = -1, subpixel = -1;
        void find(const GlProgram& program);
    };
    // Smooths `source` into `target` with `program` in use, its other uniforms set.
    void draw(const SmoothingUniforms& u, const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
              const PostContext& context) const;

    // Each linked when first drawn: a chain needs one or the other.
    GlLazyProgram plain_, graded_;
    SmoothingUniforms plainUniforms_, gradedUniforms_;
    GradingUniforms grading_;
};

} // namespace engine
