#include "game/menus/mainmenu_component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/browser/Browser.h"
#include "platform/services/Deployment.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace game {

namespace {

constexpr int kVehicleMenuBuildIndex = 1;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// One label of a host name (RFC 1123): 1 to 63 letters, digits and hyphens, with no hyphen at
// either end.
bool isHostLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

// A port 1 to 65535, in plain digits.
bool isPort(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (unsigned char c : port) {
        if (!std::isdigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// A host name of at most 253 characters, dot-separated labels, with an optional ":port":
// nothing that could carry a path, a user name or a second address into the link.
bool isValidHost(std::string_view host) {
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos && !isPort(host.substr(colon + 1))) return false;
    const std::string_view name = host.substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        if (!isHostLabel(name.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

} // namespace

StoreSettings StoreSettings::fromEnvironment() {
    return {environment("HAULROAD_STORE_HOST"), environment("HAULROAD_DEVELOPER_ID")};
}

std::string urlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> developerPageUrl(const StoreSettings& settings) {
    if (!isValidHost(settings.host)) return std::nullopt;
    return "https://" + settings.host + "/store/apps/developer?id=" + urlEncode(settings.developerId);
}

void mainmenu::start() {
    world().setMasterVolume(1);
    world().time().setTimeScale(1);
}

void mainmenu::Play() { world().loadScene(kVehicleMenuBuildIndex); }

void mainmenu::openurl(std::string s) { platform::openUrl(world(), s); }

void mainmenu::more() {
    // The program's deployment settings (file and environment); a bare world reads the environment.
    StoreSettings settings = StoreSettings::fromEnvironment();
    if (world().services().has<platform::Deployment>()) {
        const platform::Deployment& deployment = *world().service<platform::Deployment>();
        settings = {deployment.storeHost, deployment.developerId};
    }
    const auto url = developerPageUrl(settings);
    if (!url) {
        if (settings.host.empty()) {
            engine::Log::info("no application store is configured (HAULROAD_STORE_HOST is empty)");
        } else {
            // The value stays out of the log: it may hold anything the environment was given.
            engine::Log::warning("HAULROAD_STORE_HOST is not a valid host name (" + std::to_string(settings.host.size()) +
                                 " characters); not opening the store");
        }
        return;
    }
    platform::openUrl(world(), *url);
}

void mainmenu::registerClass(engine::Registry& registry) {
    registry.add<mainmenu>("mainmenu")
        .op("Play", &mainmenu::Play)
        .op("openurl", &mainmenu::openurl)
        .op("more", &mainmenu::more)
        .op("CrossPromo1", &mainmenu::CrossPromo1)
        .op("CrossPromo2", &mainmenu::CrossPromo2)
        .op("CrossPromo3", &mainmenu::CrossPromo3)
        .op("CrossPromo4", &mainmenu::CrossPromo4);
}

} // namespace game
