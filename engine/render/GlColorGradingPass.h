#pragma once
#include "engine/render/ColorGrading.h"
#include "engine/render/GlPostPass.h"

namespace engine {

// The grading curve's uniforms in a program that includes content/shaders/color_grading.glsl.
struct GradingUniforms {
    GLint exposure = -1, contrast = -1, saturation = -1, gamma = -1, lift = -1, gain = -1, tint = -1;
    void find(const GlProgram& program);
    // Into the program in use.
    void set(const ColorGrading& grading) const;
};

// One full-screen pass with the grading curve (content/shaders/color_grading.frag).
class GlColorGradingPass : public GlPostPassFor<ColorGrading> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;

protected:
    int drawEffect(const ColorGrading& grading, const PostSource& source, const PostTarget& target,
                   const PostContext& context) override;

private:
    GlLazyProgram program_;
    GradingUniforms uniforms_;
};

} // namespace engine
