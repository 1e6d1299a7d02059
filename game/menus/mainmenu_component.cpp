#include "game/menus/mainmenu_component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/browser/Browser.h"

#include <cctype>
#include <cstdlib>

namespace game {

namespace {

constexpr int kVehicleMenuBuildIndex = 1;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Letters, digits, dots and hyphens, with an optional ":port": nothing that could carry a path,
// a user name or a second address into the link.
bool isPlainHost(const std::string& host) {
    if (host.empty()) return false;
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (unsigned char c : port)
        if (!std::isdigit(c)) return false;
    return true;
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
    if (!isPlainHost(settings.host)) return std::nullopt;
    return "https://" + settings.host + "/store/apps/developer?id=" + urlEncode(settings.developerId);
}

void mainmenu::start() {
    world().setMasterVolume(1);
    world().time().setTimeScale(1);
}

void mainmenu::Play() { world().loadScene(kVehicleMenuBuildIndex); }

void mainmenu::openurl(std::string s) { platform::openUrl(s); }

void mainmenu::more() {
    const StoreSettings settings = StoreSettings::fromEnvironment();
    const auto url = developerPageUrl(settings);
    if (!url) {
        if (settings.host.empty()) engine::Log::info("no application store is configured (HAULROAD_STORE_HOST is empty)");
        else engine::Log::warning("HAULROAD_STORE_HOST '" + settings.host + "' is not a plain host name; not opening it");
        return;
    }
    platform::openUrl(*url);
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
