/*
 * Guides the driver of either mode to the next objective and keeps the road line, minimap and
 * texts up to date. update() first retries setUp() until the scene has what the mode needs. After
 * that each frame checks whether the objective is reached, lets the Guide follow the vehicle, and
 * passes the result on to the displays. The route and cargo set-ups differ in where the level,
 * vehicle and goals come from, but fill the same network, graph and guide.
 */
#include "game/guidance/Navigator.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/FinishTrigger.h"
#include "game/guidance/Guide.h"
#include "game/guidance/Minimap.h"
#include "game/guidance/RouteLine.h"
#include "game/map/MapObjects.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/route/RouteMapGeometry.h"

#include <cmath>
#include <cstdio>

namespace game::guidance {

namespace {

constexpr int kRouteLevels = 12;

// "420 m", "1.3 km".
void writeDistance(std::string& out, float metres) {
    char buffer[32];
    if (metres < 1000) std::snprintf(buffer, sizeof buffer, "%d m", static_cast<int>(std::lround(metres)));
    else std::snprintf(buffer, sizeof buffer, "%.1f km", metres / 1000);
    out = buffer;
}

} // namespace

Navigator::Navigator() : lineMesh_(std::make_shared<engine::MeshData>()) {}
Navigator::~Navigator() = default;

void Navigator::awake() {
    if (!routeLine) return;
    const RouteLineLook look;
    auto material = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, engine::Color::white());
    material->blend = engine::BlendMode::Transparent;
    map::attach<engine::MeshRenderer>(routeLine.required(), [&](engine::MeshRenderer& r) {
        // The renderer shares this mesh, so fillLine() changes the drawn line by refilling it.
        r.mesh = lineMesh_;
        r.setSharedMaterial(material);
        r.castShadows = false;
        r.receiveShadows = false;
    });
}

bool Navigator::setUp() {
    if (mode == "route") return setUpRoute();
    if (mode == "cargo") return setUpCargo();
    // A wrong mode fails on every try, so it is logged on the first one only.
    if (setUpTries_ == 0) engine::Log::error("Navigator on '" + gameObject().path() + "': no mode '" + mode + "' (route or cargo)");
    return false;
}

bool Navigator::setUpRoute() {
    const int level = world().prefs().getInt(saved_state::kLevels);
    engine::GameObject* bus = world().findWithTag(scene_names::kBusTag);
    engine::GameObject* pickUp = world().findWithTag(scene_names::kPickUpTag);
    engine::GameObject* dropOff = world().findWithTag(scene_names::kDropOffTag);
    // Everything is checked before any member is set, so a failed try leaves nothing half built
    // and can be repeated on the next frame.
    if (level < 1 || level > kRouteLevels || !bus || !pickUp || !dropOff) return false;
    auto network = std::make_shared<route_map::RouteNetwork>();
    auto objectives = routeObjectives(*network, level);
    // The order matters: the graph is built on the network and the guide on the graph. A set
    // guide_ is also what tells update() that set-up is done.
    network_ = std::move(network);
    graph_ = std::make_unique<RoadGraph>(*network_);
    guide_ = std::make_unique<Guide>(*graph_, std::move(objectives));
    vehicle_ = bus;
    // In stage order, since reached() looks zones up by the guide's stage: 0 is the pick-up, 1 the
    // drop-off.
    zones_ = {pickUp, dropOff};
    level_ = level;
    return true;
}

bool Navigator::setUpCargo() {
    const int index = world().prefs().getInt(saved_state::kLevelID);
    engine::GameObject* truck = world().findWithTag(scene_names::kPlayerTag);
    FinishTrigger* finish = world().findObjectOfType<FinishTrigger>();
    // The saved index counts from 0, so it must be below the number of levels; the level shown to
    // the player is one higher.
    if (index < 0 || static_cast<size_t>(index) >= cargo_map::cargoLevels().size() || !truck || !finish) return false;
    auto network = std::make_shared<cargo_map::CargoNetwork>();
    auto objectives = cargoObjectives(*network, static_cast<size_t>(index));
    network_ = std::move(network);
    graph_ = std::make_unique<RoadGraph>(*network_);
    guide_ = std::make_unique<Guide>(*graph_, std::move(objectives));
    vehicle_ = truck;
    finish_ = finish;
    level_ = index + 1;
    return true;
}

bool Navigator::reached() const {
    // Only the cargo set-up stores a finish trigger; route mode goes on to the zones.
    if (finish_) return finish_->Entered;
    const size_t stage = guide_->stage();
    if (stage >= zones_.size()) return false;
    const engine::GameObject* zone = zones_[stage].get();
    // A zone that is gone or switched off counts as reached.
    return !zone || !zone->activeSelf();
}

void Navigator::update() {
    if (!guide_) {
        // The tries are used up, so the navigator stays idle from here on.
        if (setUpTries_ > kSetUpFrames) return;
        const bool ready = setUp();
        // The count passes the limit just once, because the test above then returns early; the
        // message is therefore logged a single time.
        if (!ready && ++setUpTries_ > kSetUpFrames)
            engine::Log::info("Navigator on '" + gameObject().path() + "': no level and vehicle to guide (" + mode + ")");
        if (!ready) return;
        if (minimap) minimap->setRoads(*network_);
        showObjective();
    }
    if (!vehicle_) return; // the vehicle is gone: the scene is ending
    // Comes before follow(), so the way to the next objective is planned in the same frame. At
    // most one stage is passed per frame.
    if (!guide_->finished() && reached()) {
        guide_->advance();
        showObjective();
    }
    const engine::Transform& car = vehicle_->transform();
    if (guide_->follow(car.position())) {
        // Also reached when the last objective is done: the way is then empty, which clears the
        // map's way.
        if (minimap) minimap->setWay(guide_->way());
        fillLine();
    } else if (guide_->along() - lineFrom_ > kLineTrim) {
        fillLine();
    }
    if (minimap) {
        const Objective* goal = guide_->objective();
        // A null objective, once all are reached, removes the mark from the map.
        minimap->setView(car.position(), car.forward(), guide_->along(), goal ? &goal->position : nullptr);
    }
    showDistance();
}

void Navigator::fillLine() {
    // Remembers where the line was last cut, so update() refills the mesh only after more than
    // kLineTrim further metres, not every frame.
    lineFrom_ = guide_->along();
    fillRouteLine(*lineMesh_, guide_->way(), lineFrom_ + kLineLead);
}

void Navigator::showObjective() {
    if (!objectiveText) return;
    const Objective* goal = guide_->objective();
    const char* words = goal ? goal->words.c_str() : (mode == "cargo" ? "Finished" : "Luggage delivered");
    objectiveText->text = "Level " + std::to_string(level_) + ": " + words;
}

void Navigator::showDistance() {
    if (!distanceText) return;
    const Objective* goal = guide_->objective();
    float metres = 0;
    // Distance by road when there is a way; with none, the straight line to the objective is shown
    // instead.
    if (goal && !guide_->way().empty()) metres = guide_->remaining();
    else if (goal) metres = glm::length(goal->position - vehicle_->transform().position());
    // -2 stands for no objective, a value that no distance rounds to.
    const int rounded = goal ? static_cast<int>(std::lround(metres)) : -2;
    // The text is rewritten only when the whole number of metres changes.
    if (rounded == shownMetres_) return;
    shownMetres_ = rounded;
    if (goal) writeDistance(distanceText->text, metres);
    else distanceText->text.clear();
}

void Navigator::registerClass(engine::Registry& registry) {
    registry.add<Navigator>("Navigator")
        .field("mode", &Navigator::mode)
        .field("routeLine", &Navigator::routeLine)
        .field("minimap", &Navigator::minimap)
        .field("objectiveText", &Navigator::objectiveText)
        .field("distanceText", &Navigator::distanceText);
}

} // namespace game::guidance
