#pragma once
#include "engine/render/Bloom.h"
#include "engine/render/GlPostPass.h"
#include "engine/render/GlTargets.h"

namespace engine {

// Bright pass into a quarter-size image, separable blur there, then the glow added onto the image
// (content/shaders/bright_pass.frag, blur.frag, bloom_combine.frag).
class GlBloomPass : public GlPostPassFor<Bloom> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;

protected:
    int drawEffect(const Bloom& bloom, const PostSource& source, const PostTarget& target, const PostContext& context) override;

private:
    GlProgram brightPass_, blur_, combine_;
    GLint threshold_ = -1, sourceTexel_ = -1, step_ = -1, intensity_ = -1;
    GlTarget glowA_, glowB_;
};

} // namespace engine
