#pragma once
#include "engine/render/Bloom.h"
#include "engine/render/GlColorGradingPass.h"
#include "engine/render/GlPostPass.h"
#include "engine/render/GlTargets.h"

namespace engine {

// Bloom's combine uniforms in a program that includes content/shaders/bloom.glsl.
struct GlowUniforms {
    GLint intensity = -1;
    // Also points the glow's sampler at texture unit 1.
    void find(const GlProgram& program);
    // Into the program in use, with `glow` bound to texture unit 1.
    void set(const Bloom& bloom, GLuint glow) const;
};

// Bright pass into a quarter-size image, separable blur there, then the glow added onto the image
// (content/shaders/bright_pass.frag, blur.frag, bloom_combine.frag). Colour grading right after
// it in the chain goes into the same combine (bloom_graded.frag). Where edge smoothing comes
// right before it, that pass draws the glow here and adds it in its own (GlEdgeSmoothingPass).
class GlBloomPass : public GlPostPassFor<Bloom> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;
    size_t takesAlong(std::span<const PostStep> following) override;
    int drawAlong(const PostEffect& effect, std::span<const PostStep> along, const PostSource& source,
                  const PostTarget& target, const PostContext& context) override;

    // The blurred bright parts of `source` into glow(); returns the passes drawn.
    int drawGlow(const Bloom& bloom, const PostSource& source, const PostContext& context);
    GLuint glow() const { return glowA_.colorTexture(); }

protected:
    int drawEffect(const Bloom& bloom, const PostSource& source, const PostTarget& target, const PostContext& context) override;

private:
    // The glow added onto `source` by the combine program in use (its other uniforms set).
    void combine(const Bloom& bloom, const GlowUniforms& u, const PostSource& source, const PostTarget& target,
                 const PostContext& context);

    GlProgram brightPass_, blur_;
    GlLazyProgram combine_, combineGraded_;
    GLint threshold_ = -1, sourceTexel_ = -1, step_ = -1;
    GlowUniforms glowUniforms_, gradedGlowUniforms_;
    GradingUniforms grading_;
    GlTarget glowA_, glowB_;
};

} // namespace engine
