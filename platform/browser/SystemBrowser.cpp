/*
 * Opens addresses through SDL, or in a headless run only logs them and reports false.
 */
#include "platform/browser/SystemBrowser.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace platform {

bool SystemBrowser::openUrl(const std::string& url) {
    // SDL returns 0 on success and keeps the reason for a failure in SDL_GetError().
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log::warning("could not open '" + url + "': " + SDL_GetError());
        return false;
    }
    return true;
}

bool HeadlessBrowser::openUrl(const std::string& url) {
    engine::Log::info("headless run: not starting a browser for '" + url + "'");
    return false;
}

} // namespace platform
