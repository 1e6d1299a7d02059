#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class MeshData;
class Registry;
class Text;
}

namespace game {
class FinishTrigger;
namespace map {
class RoadNetwork;
}
}

namespace game::guidance {

class Guide;
class Minimap;
class RoadGraph;

// Guides the driver of either play scene to the next objective: finds the vehicle, the level and
// its objectives at the first update, then every frame follows the vehicle with one Guide, shows
// the way as chevrons on the road (`routeLine`), on the minimap, and in words with the distance
// left. "route": the bus (tag "bus") of the level stored under "Levels", its luggage stop then
// its drop-off, each reached once its trigger volume is spent; "cargo": the truck (tag "Player")
// of the level under "LevelID", its finish, reached once the finish zone is entered.
class Navigator : public engine::Component {
public:
    std::string mode = "route";
    engine::Ref<engine::GameObject> routeLine; // the chevrons' mesh renderer is made here
    engine::Ref<Minimap> minimap;               // optional
    engine::Ref<engine::Text> objectiveText;    // optional
    engine::Ref<engine::Text> distanceText;     // optional

    // The chevrons begin this far ahead of the vehicle (under it, not behind it), and are laid
    // afresh each time it has gone on this much further.
    static constexpr float kLineLead = 8;
    static constexpr float kLineTrim = 6;
    // Frames the set-up is tried at the start before the navigator gives up (a scene without a
    // level, or without a vehicle, has nothing to guide to).
    static constexpr int kSetUpFrames = 30;

    Navigator();
    ~Navigator() override;

    void awake() override;
    void update() override;

    // None until the first update has found the vehicle and the level.
    const Guide* guide() const { return guide_.get(); }
    int level() const { return level_; }
    const engine::MeshData& lineMesh() const { return *lineMesh_; }

    static void registerClass(engine::Registry& registry);

private:
    bool setUp();
    bool setUpRoute();
    bool setUpCargo();
    bool reached() const;
    void showObjective();
    void showDistance();
    void fillLine();

    std::shared_ptr<const map::RoadNetwork> network_; // shared: it deletes as the network it was made as
    std::unique_ptr<RoadGraph> graph_;
    std::unique_ptr<Guide> guide_;
    engine::Ref<engine::GameObject> vehicle_;
    std::vector<engine::Ref<engine::GameObject>> zones_; // route: one volume per objective
    engine::Ref<FinishTrigger> finish_;                   // cargo
    std::shared_ptr<engine::MeshData> lineMesh_;
    float lineFrom_ = 0;
    int shownMetres_ = -1;
    int level_ = 0;
    int setUpTries_ = 0;
};

} // namespace game::guidance
