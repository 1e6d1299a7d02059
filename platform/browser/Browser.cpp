/*
 * Checks that an address is a web address before passing it to the world's browser service.
 */
#include "platform/browser/Browser.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace platform {

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

bool openUrl(engine::World& world, const std::string& url) {
    if (!isWebAddress(url)) {
        engine::Log::warning("not opening '" + url + "': only http and https addresses are opened");
        return false;
    }
    Browser* browser = world.service<Browser>();
    return browser && browser->openUrl(url);
}

} // namespace platform
