#include "app/Bot.h"

#include "app/RouteBot.h"

#include <string>

namespace app {

namespace {

std::unique_ptr<Bot> parseRoutePlan(const std::string& plan, std::string& error) {
    if (plan == "route") return std::make_unique<RouteBot>(0);
    const std::string routePrefix = "route:";
    if (plan.rfind(routePrefix, 0) != 0) return nullptr;
    const std::string number = plan.substr(routePrefix.size());
    int level = 0;
    if (!number.empty() && number.size() <= 2 && number.find_first_not_of("0123456789") == std::string::npos)
        level = std::stoi(number);
    if (level >= 1 && level <= 12) return std::make_unique<RouteBot>(level);
    error = "route level must be 1 to 12, not '" + number + "'";
    return nullptr;
}

} // namespace

const std::vector<BotPlan>& botPlans() {
    static const std::vector<BotPlan> plans = {
        {"route, route:N (N 1..12)", parseRoutePlan},
    };
    return plans;
}

std::string knownPlans() {
    std::string list;
    for (const BotPlan& plan : botPlans()) list += (list.empty() ? "" : ", ") + std::string(plan.usage);
    return list;
}

std::unique_ptr<Bot> makeBot(const std::string& plan, std::string& error) {
    error.clear();
    for (const BotPlan& kind : botPlans()) {
        if (auto bot = kind.parse(plan, error)) return bot;
        if (!error.empty()) return nullptr;
    }
    error = "unknown autoplay plan '" + plan + "' (known: " + knownPlans() + ")";
    return nullptr;
}

} // namespace app
