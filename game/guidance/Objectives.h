#pragma once
#include "engine/core/MathTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace game::route_map {
class RouteNetwork;
}
namespace game::cargo_map {
class CargoNetwork;
}

namespace game::guidance {

// One place the driver has to reach, and what to do there, in words.
struct Objective {
    std::string words;
    engine::Vec3 position{0, 0, 0};
};

inline constexpr char kPickUpWords[] = "Pick up the luggage";
inline constexpr char kDropOffWords[] = "Deliver to the drop-off";
inline constexpr char kFinishWords[] = "Reach the finish";

// A route level's stages (level 1 ... 12): its luggage stop, then its drop-off.
std::vector<Objective> routeObjectives(const route_map::RouteNetwork& network, int level);
// A cargo level's (by level index): its finish.
std::vector<Objective> cargoObjectives(const cargo_map::CargoNetwork& network, size_t level);

} // namespace game::guidance
