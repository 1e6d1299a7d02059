/*
 * Opens an SDL window with a current OpenGL 3.3 core context and presents its frames. open fills a
 * GlWindow step by step, and each early return lets the destructor undo just the steps that
 * succeeded. The offscreen flag, stored at opening, later turns apply and swap into no-ops.
 */
#include "engine/render/GlWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace engine {

std::unique_ptr<GlWindow> GlWindow::open(const EngineConfig& config, int width, int height, std::string& error) {
    std::unique_ptr<GlWindow> out(new GlWindow());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after SDL started, so a failed start is not matched by a quit in the destructor.
    out->videoStarted_ = true;
    out->offscreen_ = config.offscreen;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The frame is drawn in framebuffers of the renderer's own and only copied onto the window:
    // its buffers need no depth or stencil (a software driver keeps each one in memory).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.offscreen) flags |= SDL_WINDOW_HIDDEN;
    else if (config.windowed) flags |= SDL_WINDOW_RESIZABLE;
    else flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    out->window_ = SDL_CreateWindow("Haulroad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!out->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    out->context_ = SDL_GL_CreateContext(out->window_);
    if (!out->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(out->window_, out->context_);
    // The version is asked of the current context, and comes as major times ten plus minor: 3.3 is
    // 33, and a driver giving 21 is reported as 2.1.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    // Offscreen frames never reach a screen: do not wait for one.
    SDL_GL_SetSwapInterval(config.offscreen ? 0 : 1);
    return out;
}

GlWindow::~GlWindow() {
    // Teardown runs in reverse order of opening: context, window, then the video subsystem.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::apply(int width, int height, bool fullScreen) {
    if (offscreen_) return;
    if (fullScreen) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Full screen is left first, so that the size applies to an ordinary window.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, width, height);
}

void GlWindow::swap() {
    if (!offscreen_) SDL_GL_SwapWindow(window_);
}

} // namespace engine
