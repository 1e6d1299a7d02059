#include "app/ContentFolder.h"
#include "app/Host.h"

#include <SDL2/SDL.h>

#include <string>

namespace app {

// SDL falls back to drivers that draw nowhere ("offscreen", "dummy") when there is no X11 or
// Wayland session and no screen of the machine's own.
bool displayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !name.empty() && name != "offscreen" && name != "dummy";
}

std::filesystem::path programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path folder(base);
    SDL_free(base);
    return folder;
}

} // namespace app
