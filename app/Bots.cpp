#include "app/Bot.h"

#include "app/RouteBot.h"

#include <string>

namespace app {

std::unique_ptr<Bot> makeBot(const std::string& plan, std::string& error) {
    if (plan == "route") return std::make_unique<RouteBot>(0);
    const std::string routePrefix = "route:";
    if (plan.rfind(routePrefix, 0) == 0) {
        const std::string number = plan.substr(routePrefix.size());
        int level = 0;
        if (!number.empty() && number.size() <= 2 && number.find_first_not_of("0123456789") == std::string::npos)
            level = std::stoi(number);
        if (level >= 1 && level <= 12) return std::make_unique<RouteBot>(level);
        error = "route level must be 1 to 12, not '" + number + "'";
        return nullptr;
    }
    error = "unknown autoplay plan '" + plan + "'";
    return nullptr;
}

} // namespace app
