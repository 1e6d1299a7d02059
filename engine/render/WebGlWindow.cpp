// The browser backend of GlWindow: the page's canvas "#canvas" and a WebGL 2 context on it.
#include "engine/render/GlWindow.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr const char* canvasSelector = "#canvas";
// Phones report up to 3 or 4 device pixels per CSS pixel; beyond 2 the frame costs far more
// than it shows.
constexpr double maxPixelRatio = 2;

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handleOf(void* context) {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context));
}

// The canvas's drawing buffer follows its size on the page times the device pixel ratio.
void fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, maxPixelRatio);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int current_w = 0, current_h = 0;
    emscripten_get_canvas_element_size(canvasSelector, &current_w, &current_h);
    if (current_w != width || current_h != height) emscripten_set_canvas_element_size(canvasSelector, width, height);
}

} // namespace

std::unique_ptr<GlWindow> GlWindow::open(const EngineConfig& config, int, int, std::string& error) {
    std::unique_ptr<GlWindow> out(new GlWindow());
    out->offscreen_ = config.offscreen;
    fitCanvas();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The renderer's scene targets have their own depth; the canvas is drawn only by post passes,
    // the GUI and blits.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0) {
        error = "this browser offers no WebGL 2";
        return nullptr;
    }
    out->context_ = reinterpret_cast<void*>(static_cast<intptr_t>(context));
    emscripten_webgl_make_context_current(context);
    return out;
}

GlWindow::~GlWindow() {
    if (context_) emscripten_webgl_destroy_context(handleOf(context_));
}

void GlWindow::drawableSize(int& width, int& height) const {
    width = height = 0;
    emscripten_get_canvas_element_size(canvasSelector, &width, &height);
}

// The page owns the canvas's size and full screen (its button): a browser grants full screen
// only during a tap, and the game's own request would fight the player's choice.
void GlWindow::apply(int, int, bool) {}

// The browser presents the frame when the animation-frame callback returns; here the canvas
// takes the page's size for the next one.
void GlWindow::swap() { fitCanvas(); }

} // namespace engine
