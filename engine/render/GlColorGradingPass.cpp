#include "engine/render/GlColorGradingPass.h"

namespace engine {

void GradingUniforms::find(const GlProgram& program) {
    exposure = program.uniform("uExposure");
    contrast = program.uniform("uContrast");
    saturation = program.uniform("uSaturation");
    gamma = program.uniform("uGamma");
    lift = program.uniform("uLift");
    gain = program.uniform("uGain");
    tint = program.uniform("uTint");
}

void GradingUniforms::set(const ColorGrading& grading) const {
    setUniform(exposure, grading.exposure);
    setUniform(contrast, grading.contrast);
    setUniform(saturation, grading.saturation);
    setUniform(gamma, grading.gamma);
    setUniform(lift, rgb(grading.lift));
    setUniform(gain, rgb(grading.gain));
    setUniform(tint, rgb(grading.tint));
}

bool GlColorGradingPass::build(const ShaderSources& shaders, std::string& error) {
    if (!program_.build(shaders, "screen.vert", "color_grading.frag", error)) return false;
    program_.setSampler("uSource", 0);
    uniforms_.find(program_);
    return true;
}

int GlColorGradingPass::drawEffect(const ColorGrading& grading, const PostSource& source, const PostTarget& target,
                                   const PostContext& context) {
    target.bind();
    program_.use();
    uniforms_.set(grading);
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
    return 1;
}

} // namespace engine
