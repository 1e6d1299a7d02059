/*
 * Turns the text of an autoplay plan into the bot that plays it. makeBot offers the plan to the
 * parsers in the botPlans table in order, and the first bot made wins. A parser that returns null
 * leaves the error text to say why: empty passes the plan on to the next kind, filled ends the
 * search. knownPlans reads the same table, so the help and the unknown-plan message follow it.
 */
#include "app/Bot.h"

#include "app/CargoBot.h"
#include "app/EconomyBot.h"
#include "app/RouteBot.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

// A whole number of one or two digits, or nothing.
std::optional<int> smallNumber(const std::string& text) {
    // Signs and spaces are refused too, and two digits at most keep stoi within range. "07" passes
    // as 7.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(text);
}

// "route", "route:N", "route:N:BUS" or "route:N:BUS:snow" (or ":green"); N may be "all".
std::unique_ptr<Bot> parseRoutePlan(const std::string& plan, std::string& error) {
    if (plan == "route") return std::make_unique<RouteBot>(0);
    const std::string routePrefix = "route:";
    if (plan.rfind(routePrefix, 0) != 0) return nullptr;
    std::vector<std::string> parts;
    // Empty pieces are kept: "route:3:" splits into "3" and "", and the empty bus is then refused
    // rather than defaulted.
    for (size_t from = routePrefix.size();;) {
        const size_t colon = plan.find(':', from);
        parts.push_back(plan.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() > 3) {
        error = "a route plan is route:LEVEL:BUS:ROADS at most, not '" + plan + "'";
        return nullptr;
    }
    const std::optional<int> level = parts[0] == "all" ? std::optional<int>(0) : smallNumber(parts[0]);
    // "all" has become 0, so the text is checked again to let it through while "route:0" is
    // refused.
    if (!level || *level > 12 || (*level < 1 && parts[0] != "all")) {
        error = "route level must be 1 to 12 or all, not '" + parts[0] + "'";
        return nullptr;
    }
    // Without a bus the default 1 passes the range check, so the message below reads parts[1] only
    // when it exists.
    const std::optional<int> bus = parts.size() > 1 ? smallNumber(parts[1]) : std::optional<int>(1);
    if (!bus || *bus < 1 || *bus > RouteBot::kBusCount) {
        error = "route bus must be 1 to " + std::to_string(RouteBot::kBusCount) + ", not '" + parts[1] + "'";
        return nullptr;
    }
    const std::string roads = parts.size() > 2 ? parts[2] : "green";
    if (roads != "green" && roads != "snow") {
        error = "route roads must be green or snow, not '" + roads + "'";
        return nullptr;
    }
    return std::make_unique<RouteBot>(*level, *bus, roads == "snow");
}

// "cargo", "cargo:N" or "cargo:N:TRUCK"; the truck is checked against the scene's trucks when
// the level loads.
std::unique_ptr<Bot> parseCargoPlan(const std::string& plan, std::string& error) {
    if (plan == "cargo") return std::make_unique<CargoBot>(0, 1);
    const std::string cargoPrefix = "cargo:";
    if (plan.rfind(cargoPrefix, 0) != 0) return nullptr;
    const std::string rest = plan.substr(cargoPrefix.size());
    const size_t colon = rest.find(':');
    // With no colon, substr runs to the end and takes all of the rest.
    const std::string levelText = rest.substr(0, colon);
    const std::optional<int> level = smallNumber(levelText);
    const int levels = CargoBot::levelCount();
    if (!level || *level < 1 || *level > levels) {
        error = "cargo level must be 1 to " + std::to_string(levels) + ", not '" + levelText + "'";
        return nullptr;
    }
    if (colon == std::string::npos) return std::make_unique<CargoBot>(*level, 1);
    // Everything after the colon counts as the truck, so "cargo:2:1:5" yields "1:5", which
    // smallNumber refuses.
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
        {"route, route:N, route:N:BUS, route:N:BUS:ROADS (N 1..12 or all, BUS 1..3, ROADS green or snow)", parseRoutePlan},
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
    // Text left from an earlier call would make the first parser's "not mine" look like a
    // rejection.
    error.clear();
    for (const BotPlan& kind : botPlans()) {
        if (auto bot = kind.parse(plan, error)) return bot;
        // Stopping here keeps the parser's exact message from being replaced by the general one
        // below.
        if (!error.empty()) return nullptr;
    }
    error = "unknown autoplay plan '" + plan + "' (known: " + knownPlans() + ")";
    return nullptr;
}

} // namespace app
