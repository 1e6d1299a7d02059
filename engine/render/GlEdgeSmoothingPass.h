#pragma once
#include "engine/render/EdgeSmoothing.h"
#include "engine/render/GlBloomPass.h"
#include "engine/render/GlColorGradingPass.h"
#include "engine/render/GlPostPass.h"

#include <array>

namespace engine {

// One full-screen pass that blends each edge pixel with its neighbour across the edge by its place
// along the stair step (content/shaders/edge_smoothing.frag). Bloom, colour grading, or bloom
// then grading right after it in the chain go into the same pass (edge_smoothing_bloom.frag,
// _graded.frag, _bloom_graded.frag): the bloom's glow is drawn first from the scene image as it
// came, so no full-size image is stored between them.
class GlEdgeSmoothingPass : public GlPostPassFor<EdgeSmoothing> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;
    size_t takesAlong(std::span<const PostStep> following) override;
    int drawAlong(const PostEffect& effect, std::span<const PostStep> along, const PostSource& source,
                  const PostTarget& target, const PostContext& context) override;

protected:
    int drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                   const PostContext& context) override;

private:
    // The effects at the head of a chain's rest that this pass applies too.
    struct Along {
        const Bloom* bloom = nullptr;
        GlBloomPass* bloomPass = nullptr;
        const ColorGrading* grading = nullptr;
        size_t count = 0;
        size_t variant() const { return (bloom ? 2 : 0) + (grading ? 1 : 0); }
    };
    static Along alongOf(std::span<const PostStep> following);

    // One program for each of: alone, graded, with bloom, with bloom and graded (Along::variant);
    // each linked when first drawn, as a chain needs one of them. A uniform the variant does not
    // have stays at -1, which GL ignores.
    struct Variant {
        GlLazyProgram program;
        GLint sourceTexel = -1, edgeThreshold = -1, subpixel = -1;
        GlowUniforms glow;
        GradingUniforms grading;
        void find(const GlProgram& linked);
    };
    // Smooths `source` into `target`, taking along what `along` holds; returns the passes drawn,
    // none where that variant does not build.
    int draw(const EdgeSmoothing& smoothing, const Along& along, const PostSource& source, const PostTarget& target,
             const PostContext& context);

    std::array<Variant, 4> variants_;
};

} // namespace engine
