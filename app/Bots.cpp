#include "app/Bot.h"

#include "app/CargoBot.h"
#include "app/EconomyBot.h"
#include "app/RouteBot.h"

#include <optional>
#include <string>

namespace app {

namespace {

// A whole number of one or two digits, or nothing.
std::optional<int> smallNumber(const std::string& text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(text);
}

std::unique_ptr<Bot> parseRoutePlan(const std::string& plan, std::string& error) {
    if (plan == "route") return std::make_unique<RouteBot>(0);
    const std::string routePrefix = "route:";
    if (plan.rfind(routePrefix, 0) != 0) return nullptr;
    const std::string number = plan.substr(routePrefix.size());
    const std::optional<int> level = smallNumber(number);
    if (level && *level >= 1 && *level <= 12) return std::make_unique<RouteBot>(*level);
    error = "route level must be 1 to 12, not '" + number + "'";
    return nullptr;
}

// "cargo", "cargo:N" or "cargo:N:TRUCK"; the truck is checked against the scene's trucks when
// the level loads.
std::unique_ptr<Bot> parseCargoPlan(const std::string& plan, std::string& error) {
    if (plan == "cargo") return std::make_unique<CargoBot>(0, 1);
    const std::string cargoPrefix = "cargo:";
    if (plan.rfind(cargoPrefix, 0) != 0) return nullptr;
    const std::string rest = plan.substr(cargoPrefix.size());
    const size_t colon = rest.find(':');
    const std::string levelText = rest.substr(0, colon);
    const std::optional<int> level = smallNumber(levelText);
    const int levels = CargoBot::levelCount();
    if (!level || *level < 1 || *level > levels) {
        error = "cargo level must be 1 to " + std::to_string(levels) + ", not '" + levelText + "'";
        return nullptr;
    }
    if (colon == std::string::npos) return std::make_unique<CargoBot>(*level, 1);
    const std::string truckText = rest.substr(colon + 1);
    const std::optional<int> truck = smallNumber(truckText);
    if (!truck || *truck < 1) {
        error = "cargo truck must be a number from 1, not '" + truckText + "'";
        return nullptr;
    }
    return std::make_unique<CargoBot>(*level, *truck);
}

} // namespace

const std::vector<BotPlan>& botPlans() {
    static const std::vector<BotPlan> plans = {
        {"route, route:N (N 1..12)", parseRoutePlan},
        {"cargo, cargo:N, cargo:N:TRUCK (level N and truck TRUCK, both from 1)", parseCargoPlan},
        {"economy (earns on cargo level 1, buys, paints and upgrades the second truck, plays with it)", EconomyBot::parse},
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
