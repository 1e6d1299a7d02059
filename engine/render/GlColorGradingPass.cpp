#include "engine/render/GlColorGradingPass.h"

namespace engine {

bool GlColorGradingPass::build(const ShaderSources& shaders, std::string& error) {
    if (!program_.build(shaders, "screen.vert", "color_grading.frag", error)) return false;
    program_.setSampler("uSource", 0);
    exposure_ = program_.uniform("uExposure");
    contrast_ = program_.uniform("uContrast");
    saturation_ = program_.uniform("uSaturation");
    gamma_ = program_.uniform("uGamma");
    lift_ = program_.uniform("uLift");
    gain_ = program_.uniform("uGain");
    tint_ = program_.uniform("uTint");
    return true;
}

int GlColorGradingPass::drawEffect(const ColorGrading& grading, const PostSource& source, const PostTarget& target,
                                   const PostContext& context) {
    target.bind();
    program_.use();
    setUniform(exposure_, grading.exposure);
    setUniform(contrast_, grading.contrast);
    setUniform(saturation_, grading.saturation);
    setUniform(gamma_, grading.gamma);
    setUniform(lift_, rgb(grading.lift));
    setUniform(gain_, rgb(grading.gain));
    setUniform(tint_, rgb(grading.tint));
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
    return 1;
}

} // namespace engine
