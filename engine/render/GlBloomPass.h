#pragma once
#include "engine/render/Bloom.h"
#include "engine/render/GlColorGradingPass.h"
#include "engine/render/GlPostPass.h"
#include "engine/render/GlTargets.h"

namespace engine {

// Bright pass into a quarter-size image, separable blur there, then the glow added onto the image
// (content/shaders/bright_pass.frag, blur.frag, bloom_combine.frag). Colour grading right after
// it in the chain goes into the same combine (bloom_graded.frag).
class GlBloomPass : public GlPostPassFor<Bloom> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;
    bool takesAlong(const PostEffect& next) const override;
    int drawWithNext(const PostEffect& effect, const PostEffect& next, const PostSource& source, const PostTarget& target,
                     const PostContext& context) override;

protected:
    int drawEffect(const Bloom& bloom, const PostSource& source, const PostTarget& target, const PostContext& context) override;

private:
    // The blurred bright parts of `source` into glowA_; returns the passes drawn.
    int drawGlow(const Bloom& bloom, const PostSource& source, const PostContext& context);
    // The glow added onto `source` by the combine program in use (its other uniforms set);
    // `intensity` is that program's uIntensity.
    void combine(const Bloom& bloom, GLint intensity, const PostSource& source, const PostTarget& target,
                 const PostContext& context);

    GlProgram brightPass_, blur_;
    GlLazyProgram combine_, combineGraded_;
    GLint threshold_ = -1, sourceTexel_ = -1, step_ = -1, intensity_ = -1, gradedIntensity_ = -1;
    GradingUniforms grading_;
    GlTarget glowA_, glowB_;
};

} // namespace engine
