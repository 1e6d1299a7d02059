#pragma once
#include "engine/EngineSetup.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

// The SDL window and its OpenGL 3.3 core context. Offscreen it stays hidden; the frame is drawn
// into a framebuffer of the requested size instead.
class GlWindow {
public:
    // Null (and the reason in `error`) when no window or context can be had.
    static std::unique_ptr<GlWindow> open(const EngineConfig& config, int width, int height, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    bool offscreen() const { return offscreen_; }
    void drawableSize(int& width, int& height) const;
    void apply(int width, int height, bool fullScreen);
    void swap();

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool videoStarted_ = false;
};

} // namespace engine
