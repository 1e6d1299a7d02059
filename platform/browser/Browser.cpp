#include "platform/browser/Browser.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace platform {

bool openUrl(const std::string& url) {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        engine::Log::warning("not opening '" + url + "': only http and https addresses are opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log::warning("could not open '" + url + "': " + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace platform
