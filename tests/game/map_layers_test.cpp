// The play maps put their pieces on render layers by size, so the play cameras' per-layer view
// distances cull small props near and scenery farther, while ground, roads and everything solid
// stays on the ground layer (a collider's layer filters its contacts and ray casts).
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/map/MapLayers.h"
#include "game/menus/saved_state.h"

#include "game/menus/Truckselect.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
namespace layers = game::map;

namespace {

// Builds a game world and loads `scene` with level 1 and truck 1 chosen. The choices are stored
// before the load so that the scene's components find them when they start. The load is checked
// with EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<World> playWorld(const char* scene) {
    auto world = testsupport::routeGameWorld(1, 1);
    world->prefs().setInt(game::saved_state::kLevelID, 1);
    world->prefs().setInt(game::saved_state::kTruckID, 1);
    EXPECT_TRUE(world->loadSceneNow(scene));
    world->runFrames(3);
    return world;
}

// Adds the object itself before its descendants, depth first. Callers depend on the object being
// included, as when `under` names the piece or a road set is itself a road.
void collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children()) collect(*child, out);
}

std::vector<GameObject*> everything(World& world) {
    std::vector<GameObject*> all;
    for (GameObject* root : world.rootObjects()) collect(*root, all);
    return all;
}

// Objects named `name` somewhere under `under` (a path from a root); a name ending in '*' is a prefix.
std::vector<GameObject*> named(World& world, const std::string& under, const std::string& name) {
    std::vector<GameObject*> found, all;
    // A path that finds nothing gives an empty list and no error, so callers check for empty
    // before they trust a loop over the pieces.
    if (GameObject* root = world.find(under)) collect(*root, all);
    const bool prefix = !name.empty() && name.back() == '*';
    // Only the star is cut off: "Trees *" becomes "Trees " with its space. Without a star the
    // whole name must match, which keeps "Mark" from also finding "Marker", a piece on another
    // layer.
    const std::string stem = prefix ? name.substr(0, name.size() - 1) : name;
    for (GameObject* object : all)
        if (prefix ? object->name.rfind(stem, 0) == 0 : object->name == stem) found.push_back(object);
    return found;
}

struct LayerCase {
    const char* scene;
    const char* under;
    const char* name;
    int layer;
};

class MapLayers : public ::testing::TestWithParam<const char*> {};

// One table serves both scenes; the test skips the rows of the scene it is not running. The "Lamp"
// rows look under two different parents because the same name occurs in both places.
const LayerCase kLayerCases[] = {
    {"truckgame 1", "RouteMap/green_trees", "Trees *", layers::kSceneryLayer},
    {"truckgame 1", "RouteMap", "Village", layers::kSceneryLayer},
    {"truckgame 1", "Levels", "PickUp Shelter", layers::kSceneryLayer},
    {"truckgame 1", "Levels", "Mark", layers::kPropsLayer},
    {"truckgame 1", "Levels", "Marker", layers::kSmallPropsLayer},
    {"truckgame 1", "RouteMap", "terror_green", layers::kGroundLayer},
    {"truckgame 1", "RouteMap", "greenroad_*", layers::kGroundLayer},
    {"truckgame 1", "Levels", "Surface", layers::kGroundLayer},
    {"MainLevel", "CargoLevel/Map", "Trees *", layers::kSceneryLayer},
    {"MainLevel", "CargoLevel/Levels", "Canopy", layers::kSceneryLayer},
    {"MainLevel", "CargoLevel/Levels", "Lamp", layers::kPropsLayer},
    {"MainLevel", "CargoLevel/Map/DepotYard", "Lamp", layers::kPropsLayer},
    {"MainLevel", "CargoLevel/Levels", "Narrow *", layers::kPropsLayer},
    {"MainLevel", "CargoLevel/Map/Roads", "Road *", layers::kGroundLayer},
    {"MainLevel", "CargoLevel/Levels", "Gantry", layers::kGroundLayer},
};

TEST_P(MapLayers, PiecesSitOnTheirLayerAndWhateverHasAColliderStaysOnTheGround) {
    const std::string scene = GetParam();
    auto world = playWorld(scene.c_str());
    for (const LayerCase& c : kLayerCases) {
        if (scene != c.scene) continue;
        const auto pieces = named(*world, c.under, c.name);
        // Without this check a renamed piece would leave the loop below with nothing to compare,
        // and the row would pass.
        EXPECT_FALSE(pieces.empty()) << c.under << " / " << c.name;
        for (GameObject* piece : pieces) EXPECT_EQ(piece->layer, c.layer) << piece->name;
    }
    for (GameObject* object : everything(*world)) {
        // Treats the layers from kSceneryLayer to kSmallPropsLayer as one numeric range, so these
        // constants must stay in ascending order with no solid layer between them. Objects on
        // layers outside the range may have colliders.
        if (!object->getComponents<Collider>().empty() && object->layer >= layers::kSceneryLayer && object->layer <= layers::kSmallPropsLayer)
            ADD_FAILURE() << object->name << " has a collider on render layer " << object->layer;
    }
}

// GoogleTest allows no spaces in a parameter's test name, so "truckgame 1" needs a replacement.
INSTANTIATE_TEST_SUITE_P(PlayScenes, MapLayers, ::testing::Values("truckgame 1", "MainLevel"),
                         [](const auto& info) { return std::string(info.param) == "MainLevel" ? "Cargo" : "Route"; });

// The route's main camera, alone, looks at a piece from `distance` metres beyond its box edge.
bool seenFrom(World& world, Camera& camera, Renderer& piece, float distance) {
    Bounds box;
    EXPECT_TRUE(piece.worldBounds(box));
    const Vec3 centre = (box.min + box.max) * 0.5f;
    // Measured from the box's +x face, not its centre, so large and small pieces are compared
    // alike: with box.max.x = 10 and a distance of 55 the eye stands at x = 65, level with the
    // centre.
    const Vec3 eye{box.max.x + distance, centre.y, centre.z};
    camera.transform().setPosition(eye);
    camera.transform().setRotation(lookRotation(centre - eye, {0, 1, 0}));
    // Renders directly instead of running a frame, so no component update can move the camera away
    // from the pose just set.
    world.system<RenderSystem>()->render(world);
    return piece.isVisible();
}

// Two distances that enclose a layer's limit. For the trees, 240 must still be drawn and 260 not,
// which leaves room for the box size without fixing the exact limit.
struct CullCase {
    const char* under;
    const char* name;
    float seenAt;   // metres from the box: still drawn
    float goneAt;   // beyond the layer's distance
};

TEST(MapLayersCulling, TheMainCameraCullsEachLayerAtItsOwnDistance) {
    auto world = playWorld("truckgame 1");
    GameObject* cameraObject = world->find("ChaseCamera/Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    auto* camera = cameraObject->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    // The far plane must lie beyond the distances tested. Otherwise it could hide a piece at 260
    // and look like layer culling, and the road check at 400 would fail.
    ASSERT_GT(camera->farClipPlane, 400.0f);
    // Visibility is read from the renderer and not per camera, so another enabled camera could
    // report a piece as seen.
    for (GameObject* object : everything(*world))
        if (auto* other = object->getComponent<Camera>(); other && other != camera) other->setEnabled(false);

    const CullCase cases[] = {
        {"RouteMap/green_trees", "Trees *", 240, 260},
        {"Levels", "Mark", 110, 130},
        {"Levels", "Marker", 55, 65},
    };
    for (const CullCase& c : cases) {
        const auto pieces = named(*world, c.under, c.name);
        ASSERT_FALSE(pieces.empty()) << c.name;
        auto* piece = pieces.front()->getComponent<Renderer>();
        ASSERT_NE(piece, nullptr) << c.name;
        EXPECT_TRUE(seenFrom(*world, *camera, *piece, c.seenAt)) << c.name;
        EXPECT_FALSE(seenFrom(*world, *camera, *piece, c.goneAt)) << c.name;
    }

    // The ground layer is seen out to the far plane.
    auto* road = world->find("RouteMap/greenroad_1")->getComponent<MeshRenderer>();
    ASSERT_NE(road, nullptr);
    // 400 is well past the 260 at which the trees are gone, so the ground layer cannot share the
    // scenery limit.
    EXPECT_TRUE(seenFrom(*world, *camera, *road, 400));
}

// The road set the vehicle menu's choice hides is never drawn in the play scene: its roads and
// trees are left unbuilt, the shown set built as ever.
TEST(MapLayersRoadSets, OnlyTheChosenSetOfRoadsAndTreesIsBuilt) {
    for (int mode : {1, 2}) { // green, snow
        SCOPED_TRACE(mode);
        // A static value that must be set before the scene loads, since the load decides which set
        // is built.
        game::Truckselect::mode = mode;
        auto world = playWorld("truckgame 1");
        // Reset straight after the load and before the first ASSERT, so a failure that leaves the
        // test early cannot pass the mode on to later tests.
        game::Truckselect::mode = 0;
        GameObject* map = nullptr;
        for (GameObject* root : world->rootObjects())
            if (root->name == "RouteMap") map = root;
        ASSERT_NE(map, nullptr);
        int green = 0, snow = 0;
        for (GameObject* set : map->children()) {
            std::vector<GameObject*> pieces;
            collect(*set, pieces);
            for (GameObject* piece : pieces) {
                // Empty grouping objects may exist for a set that is not built; only objects that
                // can be drawn count.
                if (!piece->getComponent<Renderer>()) continue;
                const std::string& name = piece->name;
                const std::string& top = set->name;
                if (top.rfind("greenroad", 0) == 0 || top == "green_trees") ++green;
                // The snow trees sit under "terror_snow", whose own ground has the same name as
                // the set. That ground is left out, so only the pieces below it count as snow.
                if (top.rfind("snowroad", 0) == 0 || (top == "terror_snow" && name != "terror_snow")) ++snow;
            }
        }
        // Compares presence, not numbers: mode 1 needs some green pieces and no snow ones, mode 2
        // the reverse. A set that is wrongly built fails as surely as one that is missing.
        EXPECT_EQ(green > 0, mode == 1) << green << " green pieces";
        EXPECT_EQ(snow > 0, mode == 2) << snow << " snow pieces";
    }
}

} // namespace
