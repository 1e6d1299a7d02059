#include "app/ContentFolder.h"
#include "app/Host.h"

#include <SDL2/SDL.h>

#include <string>

namespace app {

// SDL falls back to drivers that draw nowhere ("offscreen", "dummy") when there is no X11 or
// Wayland session and no screen of the machine's own. When there is a display, the video
// subsystem stays started for the window that follows (SDL counts the starts): starting it again
// after stopping it cost 35-55 ms of every windowed start, against 10 for the first.
bool displayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    const bool shown = !name.empty() && name != "offscreen" && name != "dummy";
    if (!shown) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

std::filesystem::path programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path folder(base);
    SDL_free(base);
    return folder;
}

} // namespace app
