#pragma once
#include "engine/render/ColorGrading.h"
#include "engine/render/GlPostPass.h"

namespace engine {

// One full-screen pass with the grading curve (content/shaders/color_grading.frag).
class GlColorGradingPass : public GlPostPassFor<ColorGrading> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override;

protected:
    int drawEffect(const ColorGrading& grading, const PostSource& source, const PostTarget& target,
                   const PostContext& context) override;

private:
    GlProgram program_;
    GLint exposure_ = -1, contrast_ = -1, saturation_ = -1, gamma_ = -1, lift_ = -1, gain_ = -1, tint_ = -1;
};

} // namespace engine
