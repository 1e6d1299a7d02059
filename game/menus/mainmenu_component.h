#pragma once
#include "engine/core/Component.h"

#include <optional>
#include <string>

namespace engine {
class Registry;
}

namespace game {

// Where the developer's page in the application store lives. Both are deployment settings with
// no built-in values: HAULROAD_STORE_HOST (a host name, optionally with a port) and
// HAULROAD_DEVELOPER_ID.
struct StoreSettings {
    std::string host;
    std::string developerId;
    static StoreSettings fromEnvironment();
};

// "https://<host>/store/apps/developer?id=<id, percent-encoded>", or nothing when no usable host
// is configured.
std::optional<std::string> developerPageUrl(const StoreSettings& settings);

// Percent-encodes everything but unreserved characters (RFC 3986).
std::string urlEncode(const std::string& text);

// Main-menu buttons: play, links, and the reset of volume and time scale that any way back
// into the menu needs (a paused play scene leaves both at 0).
class mainmenu : public engine::Component {
public:
    void start() override;
    void Play();
    void openurl(std::string s);
    void more();
    // Cross-promotion buttons: they open nothing.
    void CrossPromo1() {}
    void CrossPromo2() {}
    void CrossPromo3() {}
    void CrossPromo4() {}

    static void registerClass(engine::Registry& registry);
};

} // namespace game
