#include "engine/render/GlEdgeSmoothingPass.h"

#include <algorithm>

namespace engine {

bool GlEdgeSmoothingPass::build(const ShaderSources& shaders, std::string& error) {
    if (!program_.build(shaders, "screen.vert", "edge_smoothing.frag", error)) return false;
    program_.setSampler("uSource", 0);
    sourceTexel_ = program_.uniform("uSourceTexel");
    edgeThreshold_ = program_.uniform("uEdgeThreshold");
    subpixel_ = program_.uniform("uSubpixel");
    return true;
}

int GlEdgeSmoothingPass::drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                                    const PostContext& context) {
    target.bind();
    program_.use();
    setUniform(sourceTexel_, Vec2(1.0f / float(source.width), 1.0f / float(source.height)));
    setUniform(edgeThreshold_, std::clamp(smoothing.edgeThreshold, 0.0f, 1.0f));
    setUniform(subpixel_, std::clamp(smoothing.subpixel, 0.0f, 1.0f));
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
    return 1;
}

} // namespace engine
