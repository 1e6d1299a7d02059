// The browser build's twin of SystemBrowser.cpp: the game already runs in a browser, so an
// address opens in a new tab of it (pop-up blockers allow that only during a tap).
#include "platform/browser/SystemBrowser.h"

#include "engine/core/Log.h"

#include <emscripten.h>

namespace platform {

bool SystemBrowser::openUrl(const std::string& url) {
    const bool opened = EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; }, url.c_str()) != 0;
    if (!opened) engine::Log::warning("could not open '" + url + "': the browser refused a new tab");
    return opened;
}

bool HeadlessBrowser::openUrl(const std::string& url) {
    engine::Log::info("headless run: not starting a browser for '" + url + "'");
    return false;
}

} // namespace platform
