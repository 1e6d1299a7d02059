#pragma once
#include "engine/render/GlProgram.h"
#include "engine/ui/UiDrawList.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class ShaderSources;

// Draws UI draw lists into the current GL frame buffer with its own small shader program
// (ui.vert, ui.frag of `shaders`). Needs a current GL 3.3 core (or GLES 3.0) context for its whole
// life. Each draw sets the GL state it needs, reading none back, and leaves blending on and the
// depth test, culling and scissoring off.
class UiRenderer {
public:
    explicit UiRenderer(const ShaderSources& shaders);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool ready() const { return program_.id() != 0; }
    // Lists in order, each over the one before; screen in pixels.
    void draw(const std::vector<const UiDrawList*>& lists, Vec2 screen);

    // Lets go of every picture's GPU copy; each is uploaded again when next drawn.
    void forgetTextures();
    size_t texturesOnGpu() const { return textures_.size(); }

private:
    unsigned textureFor(const std::shared_ptr<const UiTexture>& texture);
    void forgetExpiredTextures();

    GlProgram program_;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned white_ = 0;
    int screenLocation_ = -1;
    int coverageLocation_ = -1;
    struct Cached {
        std::weak_ptr<const UiTexture> source;
        unsigned id = 0;
    };
    std::map<const UiTexture*, Cached> textures_;
};

} // namespace engine
