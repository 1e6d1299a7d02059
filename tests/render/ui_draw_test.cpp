/*
 * Builds small canvases from JSON, draws them into a framebuffer and checks colour and position by
 * reading single pixels back. installUiOffscreen prepares the world and hands UiSystem an
 * OffscreenSurface; the raw pointer it returns is usable while the system keeps that surface. Each
 * test then goes in the same order: create the objects, clear the surface, run a frame, read
 * pixels. Canvas lengths scale with the surface, so 200 in the JSON covers 100 pixels on a 640 by
 * 360 frame.
 */
#include "engine/EngineSetup.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/input/InputSetup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSetup.h"
#include "engine/ui/UiSystem.h"

#include "support/TempContent.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

// A hidden window's GL context drawing into an offscreen frame the test reads back: the UI
// drawn on its own, independent of the 3D renderer.
class OffscreenSurface : public UiSurface {
public:
    // Gives up at the first step that fails and leaves ok_ false, so a machine without a usable
    // context yields an object that reports hasContext() false instead of throwing.
    OffscreenSurface(int width, int height) : width_(width), height_(height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("ui test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return;
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // The GL deletes act on whichever context is current, so this surface's own must still be
    // current here. Handles that construction never reached are null and are skipped.
    ~OffscreenSurface() override {
        if (context_) {
            glDeleteRenderbuffers(1, &colour_);
            glDeleteFramebuffers(1, &fbo_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return ok_; }
    bool hasContext() const override { return ok_; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    void bindFrameTarget() override {
        // GL_FRAMEBUFFER binds for drawing and for reading at once, which is why pixel() can use
        // this too.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, width_, height_);
    }
    void clear(float r, float g, float b) {
        // Binds first, or the clear would hit whatever framebuffer was bound last. glClear also
        // obeys the scissor test, so a caller that switched it on must switch it off before
        // clearing.
        bindFrameTarget();
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGB at a pixel, origin bottom-left.
    std::array<int, 3> pixel(int x, int y) {
        bindFrameTarget();
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0, colour_ = 0;
    bool ok_ = false;
};

// Three levels of slack out of 255 absorb rounding: 0.9 * 255 is 229.5 and may be stored as 229 or
// 230.
void expectNear(std::array<int, 3> got, std::array<int, 3> want, const char* where) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << where << " channel " << i;
}

// The UI installed on `world`, drawing into an offscreen surface of its own; null without a GL
// 3.3 context.
OffscreenSurface* installUiOffscreen(World& world, int width, int height) {
    registerUiComponents(world.registry());
    installInput(world, EngineConfig{});
    installUi(world, EngineConfig{});
    auto owned = std::make_unique<OffscreenSurface>(width, height);
    // Taken before the move below empties `owned`.
    OffscreenSurface* surface = owned.get();
    // The failed surface is destroyed on this return, and UiSystem never receives it.
    if (!surface->ok()) return nullptr;
    world.system<UiSystem>()->setSurface(std::move(owned));
    return surface;
}

TEST(UiDrawing, PanelSpriteAndTextAppearInTheFrame) {
    World world;
    OffscreenSurface* stage = installUiOffscreen(world, 640, 360); // half the reference: scale 0.5
    ASSERT_NE(stage, nullptr) << "no GL 3.3 context: " << SDL_GetError();
    OffscreenSurface& surface = *stage;

    // At scale 0.5 the panel fills x 0 to 320 over the full height. The dot's centre is 320 * 0.5
    // = 160 pixels right of the middle, at (480, 180), with a radius of 50. The title hangs from
    // the top edge, 60 pixels tall and as wide as the panel, so its middle row is y = 330.
    auto report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1],
            "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [0.2, 0.6, 0.9, 1]}}]},
        {"name": "Dot", "components": [{"type": "UiRect", "fields": {"anchoredPosition": [320, 0], "sizeDelta": [200, 200]}},
            {"type": "Image", "fields": {"sprite": "circle", "color": [1, 0, 0, 1]}}]},
        {"name": "Title", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0.5, 1],
            "pivot": [0.5, 1], "sizeDelta": [0, 120]}},
            {"type": "Text", "fields": {"text": "HHHH", "fontSize": 100, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}}]}
      ]}]})"),
                                  "draw.json", nullptr, nullptr);
    ASSERT_TRUE(report.problems.empty());

    // The UI blends over what the frame already holds, and a new renderbuffer's contents are
    // undefined, so black is laid down first.
    surface.clear(0, 0, 0);
    world.frame(1.0f / 60.0f);

    expectNear(surface.pixel(160, 60), {51, 153, 230}, "panel");
    expectNear(surface.pixel(480, 180), {255, 0, 0}, "circle centre");
    expectNear(surface.pixel(485 + 45, 180 + 45), {0, 0, 0}, "outside the circle, inside its square");
    expectNear(surface.pixel(600, 20), {0, 0, 0}, "uncovered screen");

    // Text: some pixels of the title row are white, and the panel shows between its letters.
    int white = 0, panel = 0;
    // Stays 20 pixels inside the title's span of 0 to 320, clear of the panel's edges.
    for (int x = 20; x < 300; ++x) {
        auto p = surface.pixel(x, 330);
        // Each comparison adds 1 or 0. Blended letter edges match neither test, so the two counts
        // need not add up to the 280 columns read.
        white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        panel += std::abs(p[0] - 51) < 4 && std::abs(p[2] - 230) < 4;
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(panel, 20);
}

// A scene's pictures leave the GPU when the next scene loads; the new scene's, the same sprite
// among them, are uploaded again as they are first drawn.
TEST(UiDrawing, PicturesLeaveTheGpuAtASceneLoadAndDrawAgainInTheNext) {
    // Declared before the world so that it is destroyed after it: the folder exists for as long as
    // the world may read from it.
    testsupport::TempContent content({"First", "Second"});
    const std::string dot = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dot", "components": [{"type": "UiRect", "fields": {"anchoredPosition": [X, 0], "sizeDelta": [200, 200]}},
            {"type": "Image", "fields": {"sprite": "circle", "color": COLOUR}}]}]}]})";
    // Fills a copy of the template. The search for X is case-sensitive and takes the first match,
    // so no capital X may appear in the template ahead of the placeholder.
    auto scene = [&](const std::string& x, const std::string& colour) {
        std::string json = dot;
        json.replace(json.find("X"), 1, x);
        json.replace(json.find("COLOUR"), 6, colour);
        return json;
    };
    content.scene("First", scene("-320", "[1, 0, 0, 1]"));
    content.scene("Second", scene("320", "[0, 1, 0, 1]"));
    // contentDir replaces the usual content folder, so the shaders have to be reachable from the
    // temporary one.
    content.linkShipped("shaders");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    OffscreenSurface* stage = installUiOffscreen(world, 640, 360);
    ASSERT_NE(stage, nullptr) << "no GL 3.3 context: " << SDL_GetError();
    OffscreenSurface& surface = *stage;
    UiSystem& ui = *world.system<UiSystem>();

    ASSERT_TRUE(world.loadSceneNow("First"));
    surface.clear(0, 0, 0);
    world.frame(1.0f / 60.0f);
    expectNear(surface.pixel(160, 180), {255, 0, 0}, "the first scene's dot");
    // Without this, the zero expected after the next load would also pass if nothing had ever been
    // uploaded.
    ASSERT_GT(ui.texturesOnGpu(), 0u);

    ASSERT_TRUE(world.loadSceneNow("Second"));
    // Has to be read before the next frame, whose drawing uploads the circle again.
    EXPECT_EQ(ui.texturesOnGpu(), 0u) << "the first scene's pictures went with it";
    surface.clear(0, 0, 0);
    world.frame(1.0f / 60.0f);
    expectNear(surface.pixel(480, 180), {0, 255, 0}, "the second scene's dot, from the same sprite");
    expectNear(surface.pixel(160, 180), {0, 0, 0}, "nothing left of the first");
    EXPECT_GT(ui.texturesOnGpu(), 0u);
}

// Glyph atlases keep their coverage after upload, so a new GL context (a replaced surface) draws
// text again, tinted; a size first needed then is baked from the font file, read again because a
// font with a cache folder keeps no copy of it.
TEST(UiDrawing, TextDrawsAgainInANewContextAtANewSizeAndColour) {
    // The process id keeps test runs going on at the same time out of each other's cache. The
    // folder is also emptied first, because a failed ASSERT returns before the removal at the end.
    const std::string cache = testing::TempDir() + "ui-draw-font-cache-" + std::to_string(getpid());
    std::filesystem::remove_all(cache);
    WorldOptions options;
    options.cacheDir = cache;
    World world(options);
    OffscreenSurface* surface = installUiOffscreen(world, 640, 360);
    ASSERT_NE(surface, nullptr) << "no GL 3.3 context: " << SDL_GetError();
    auto report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": "HHHH", "fontSize": 100, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}}]}
      ]}]})"),
                                  "text.json", nullptr, nullptr);
    ASSERT_TRUE(report.problems.empty());
    // The middle row: pixels in the text's colour, black ones between the first and the last of
    // those (the gaps between the letters), and any brighter than the colour.
    struct Row {
        int text = 0, gaps = 0, brighter = 0;
    };
    // Captures `surface` by reference, so once the pointer is reassigned below the same lambda
    // reads the second surface.
    auto readRow = [&](std::array<int, 3> colour) {
        Row row;
        int first = -1, last = -1;
        std::vector<std::array<int, 3>> pixels;
        // The whole row is kept because gaps can be counted only once the last text pixel is
        // known.
        for (int x = 0; x < 640; ++x) pixels.push_back(surface->pixel(x, 180));
        for (int x = 0; x < 640; ++x) {
            const auto& p = pixels[x];
            if (std::abs(p[0] - colour[0]) < 4 && std::abs(p[1] - colour[1]) < 4 && std::abs(p[2] - colour[2]) < 4) {
                ++row.text;
                if (first < 0) first = x;
                last = x;
            }
            // Edges blend the colour over black: every channel at most the text's own.
            row.brighter += p[0] > colour[0] + 3 || p[1] > colour[1] + 3 || p[2] > colour[2] + 3;
        }
        // With no text pixel found, first and last are both -1 and the loop does not run, leaving
        // gaps at 0.
        for (int x = first + 1; x < last; ++x) row.gaps += pixels[x][0] < 4 && pixels[x][1] < 4 && pixels[x][2] < 4;
        return row;
    };
    surface->clear(0, 0, 0);
    world.frame(1.0f / 60.0f);
    const Row white = readRow({255, 255, 255});
    EXPECT_GT(white.text, 20) << "white text in the first context";
    EXPECT_GT(white.gaps, 20);

    // Must come before the second surface is built. Creating a context makes it current, so the
    // first surface's deletes would otherwise run in the new context and could remove its
    // framebuffer.
    world.system<UiSystem>()->setSurface(nullptr); // the first context goes with its textures
    auto second = std::make_unique<OffscreenSurface>(640, 360);
    surface = second.get();
    ASSERT_TRUE(surface->ok());
    world.system<UiSystem>()->setSurface(std::move(second));
    Text& title = *world.find("Canvas/Title")->getComponent<Text>();
    // 100 was already drawn in the first context, so it tests uploading an existing atlas again;
    // 61 has not been used yet and has to be baked.
    for (int size : {100, 61}) {
        SCOPED_TRACE(size);
        title.fontSize = size;
        title.color = {1, 0, 0, 1};
        surface->clear(0, 0, 0);
        world.frame(1.0f / 60.0f);
        const Row red = readRow({255, 0, 0});
        EXPECT_GT(red.text, 10) << "red text in the second context";
        EXPECT_GT(red.gaps, 10) << "letters, not boxes";
        EXPECT_EQ(red.brighter, 0);
    }
    std::filesystem::remove_all(cache);
}

// The UI pass sets every switch it depends on itself: whatever the 3D passes (or anything else)
// left behind, a half-transparent panel blends over the whole screen.
TEST(UiDrawing, BlendsOverTheFrameWhateverGlStateWasLeftBefore) {
    World world;
    OffscreenSurface* stage = installUiOffscreen(world, 320, 180);
    ASSERT_NE(stage, nullptr) << "no GL 3.3 context: " << SDL_GetError();
    OffscreenSurface& surface = *stage;
    auto report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Veil", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [0, 0, 1, 0.5]}}]}]}]})"),
                                  "veil.json", nullptr, nullptr);
    ASSERT_TRUE(report.problems.empty());

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "first frame" : "second frame, after a UI pass");
        // Comes before the state changes below, since the scissor box would confine the clear to a
        // 4 by 4 corner.
        surface.clear(1, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_NEVER);
        // Culling both faces discards every triangle, so a UI pass that left this on would draw
        // nothing.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 4, 4);
        // Without blending the veil would replace the red and read (0, 0, 255).
        glDisable(GL_BLEND);
        glViewport(0, 0, 8, 8);
        world.frame(1.0f / 60.0f);
        // Switched off for the next round's clear, whatever the UI pass left behind.
        glDisable(GL_SCISSOR_TEST);
        // Half blue over red gives 255 * 0.5 = 127.5 in both channels. The second point, near the
        // top right corner, lies far outside the small viewport and scissor box set above, so it
        // fails if either survives.
        expectNear(surface.pixel(160, 90), {128, 0, 128}, "middle");
        expectNear(surface.pixel(310, 170), {128, 0, 128}, "top right");
    }
}

} // namespace
