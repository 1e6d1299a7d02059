#pragma once
#include <string>

namespace engine {
class World;
}

namespace platform {

// The system browser, reached as world.service<Browser>().
class Browser {
public:
    virtual ~Browser() = default;
    // Asks the browser to show `url`; false when it was not handed on.
    virtual bool openUrl(const std::string& url) = 0;
};

// Only http and https addresses are ever handed to a browser.
bool isWebAddress(const std::string& url);

// Hands `url` to the world's browser when it is a web address; anything else is refused with a
// log line. Without a browser service nothing opens (the registry says so once). Returns
// whether the browser was asked and took it.
bool openUrl(engine::World& world, const std::string& url);

} // namespace platform
