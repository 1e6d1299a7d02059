/*
 * Checks the way from scene data to live objects: fields, references and bindings read by
 * instantiateData, then scene changes and template instances in a running World. The loader tests
 * pass parsed JSON straight in, while the SceneFlow tests write files to a temporary content
 * folder and start with the scene First loaded. Changes asked for with loadScene or loadSceneAsync
 * take effect through runFrames, so those tests run frames before they look at the result. The
 * last test covers the seeded random numbers of a World.
 */
#include "engine/core/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Has one member for each kind of field the tests load. Click records its calls, so a test can see
// which object a binding reached and with what argument.
class Marker : public Component {
public:
    int number = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset{0};
    Ref<GameObject> other;
    Ref<Marker> peer;
    std::vector<Ref<GameObject>> list;
    Bindings onClick;
    int clicks = 0;
    std::string lastArg;
    void Click(std::string arg) { ++clicks; lastArg = arg; }
};

// Must run on a world's registry before data naming Marker is loaded; the strings are the names
// used in the JSON. Click is registered as an operation, which lets bindings call it by name.
void registerMarker(Registry& r) {
    r.add<Marker>("Marker")
        .field("number", &Marker::number)
        .field("speed", &Marker::speed)
        .field("flag", &Marker::flag)
        .field("label", &Marker::label)
        .field("offset", &Marker::offset)
        .field("other", &Marker::other)
        .field("peer", &Marker::peer)
        .field("list", &Marker::list)
        .field("onClick", &Marker::onClick)
        .op("Click", &Marker::Click);
}

// A refers to B and B/Child, which come later in the file, so references can only be resolved once
// the later objects exist. A plain path names an object, and a path with #Marker names the
// component on it.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "tag": "bus", "components": [{"type": "Marker", "fields": {
      "number": 7, "speed": 1.5, "flag": true, "label": "hi", "offset": [1, 2, 3],
      "other": "B/Child", "peer": "B#Marker", "list": ["A", "B"],
      "onClick": [{"target": "B#Marker", "op": "Click", "arg": "go"}]}}]},
  {"name": "B", "active": true, "components": [{"type": "Marker"}], "children": [{"name": "Child", "active": false}]}
]})";

TEST(SceneLoader, ReadsFieldsAndResolvesReferencesWithinTheFile) {
    World world;
    registerMarker(world.registry());
    LoadReport report = instantiateData(world, nlohmann::json::parse(kTwoObjects), "two.json", nullptr, nullptr);
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.roots.size(), 2u);
    auto* a = report.roots[0]->getComponent<Marker>();
    auto* b = report.roots[1]->getComponent<Marker>();
    EXPECT_EQ(a->number, 7);
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->label, "hi");
    EXPECT_EQ(a->offset, Vec3(1, 2, 3));
    EXPECT_EQ(a->other.get(), report.roots[1]->findChild("Child"));
    // An inactive object can still be the target of a reference.
    EXPECT_FALSE(a->other->activeSelf());
    EXPECT_EQ(a->peer.get(), b);
    ASSERT_EQ(a->list.size(), 2u);
    EXPECT_EQ(a->list[1].get(), report.roots[1]);
    // The binding sits on A but targets the Marker of B, so the click has to be counted there.
    invokeAll(a->onClick, "test");
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(b->lastArg, "go");
}

TEST(SceneLoader, ReportsEveryKindOfBadDataAndGoesOn) {
    struct Case { const char* fields; const char* expected; };
    // Each row holds a single fault and must give a single line. Values are not converted: the
    // number 1 is no bool, and 3 is no string argument. Root exists but has no Marker, so a peer
    // reference to it dangles just like a path that leads nowhere.
    const Case cases[] = {
        {R"({"nonsense": 1})", "bad.json: Root/Kid: Marker.nonsense: unknown field"},
        {R"({"number": "seven"})", "bad.json: Root/Kid: Marker.number: wrong type: expected int"},
        {R"({"flag": 1})", "Marker.flag: wrong type: expected bool"},
        {R"({"offset": [1, 2]})", "Marker.offset: wrong type: expected [x, y, z]"},
        {R"({"other": "Root/Nobody"})", "bad.json: Root/Kid: Marker.other: dangling reference 'Root/Nobody'"},
        {R"({"peer": "Root"})", "Marker.peer: dangling reference 'Root' (no component there)"},
        {R"({"onClick": [{"target": "Root/Kid#Marker", "op": "Explode"}]})", "dangling binding: no component with operation 'Explode'"},
        {R"({"onClick": [{"target": "Root/Kid#Marker", "op": "Click", "arg": 3}]})", "argument must be a string"},
    };
    for (auto& c : cases) {
        World world;
        registerMarker(world.registry());
        // The Marker sits on a child so that the messages have to show the full path Root/Kid.
        std::string text = std::string(R"({"objects": [{"name": "Root", "children": [{"name": "Kid", "components": [{"type": "Marker", "fields": )") +
                           c.fields + R"(}]}]}]})";
        LogCapture log;
        LoadReport report = instantiateData(world, nlohmann::json::parse(text), "bad.json", nullptr, nullptr);
        // Stops here on a wrong count, as the next line reads the first element.
        ASSERT_EQ(report.problems.size(), 1u) << c.fields;
        EXPECT_NE(report.problems[0].find(c.expected), std::string::npos) << report.problems[0];
        EXPECT_TRUE(log.contains(c.expected));
        EXPECT_NE(report.roots[0]->findChild("Kid")->getComponent<Marker>(), nullptr); // the object is still there
    }
    // Nothing is registered in this world, so Ghost is unknown. Only the component is lost: X
    // stays, which makes two roots with Y.
    World world;
    LoadReport report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "X", "components": [{"type": "Ghost"}]}, {"name": "Y"}]})"),
                                        "ghost.json", nullptr, nullptr);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("ghost.json: X: unknown component 'Ghost'"), std::string::npos);
    EXPECT_EQ(report.roots.size(), 2u);
}

class SceneFlow : public ::testing::Test {
protected:
    testsupport::TempContent content{{"First", "Second"}};
    // A pointer, since the world is built in SetUp after the content files are written. It is
    // declared after content and so destroyed before it, which keeps the folder in place for as
    // long as the world lives.
    std::unique_ptr<World> world;
    void SetUp() override {
        content.scene("First", R"({"objects": [{"name": "Keeper"}, {"name": "OnlyFirst", "tag": "t"}]})");
        content.scene("Second", R"({"sky": null, "objects": [{"name": "OnlySecond", "tag": "t"}]})");
        // The reference starts at the template's own root name, Crate, and has to hold for
        // instances that are given another name.
        content.templ("Crate", R"({"objects": [{"name": "Crate", "tag": "Item", "components": [{"type": "Marker", "fields": {"other": "Crate/Lid"}}],
                                    "children": [{"name": "Lid", "position": [0, 1, 0]}]}]})");
        WorldOptions options;
        options.contentDir = content.dir();
        world = std::make_unique<World>(options);
        registerMarker(world->registry());
        // If this fails, the test body is not run, so the tests can count on First being active.
        ASSERT_TRUE(world->loadSceneNow("First"));
    }
};

TEST_F(SceneFlow, LoadReplacesObjectsAfterTheFrameAndKeepsSurvivors) {
    world->dontDestroyOnLoad(*world->find("Keeper"));
    EXPECT_EQ(world->activeSceneName(), "First");
    // The index is the position in the list given to content: First is 0 and Second is 1.
    ASSERT_TRUE(world->loadScene(1));
    EXPECT_NE(world->find("OnlyFirst"), nullptr); // not before the frame ends
    world->runFrames(1);
    EXPECT_EQ(world->activeSceneName(), "Second");
    EXPECT_EQ(world->activeSceneIndex(), 1);
    EXPECT_EQ(world->find("OnlyFirst"), nullptr);
    EXPECT_NE(world->find("OnlySecond"), nullptr);
    EXPECT_NE(world->find("Keeper"), nullptr);
    // Both scenes have an object tagged t, so a count of 1 shows that the old one has left the tag
    // search as well.
    EXPECT_EQ(world->findAllWithTag("t").size(), 1u);
}

TEST_F(SceneFlow, BackgroundLoadCompletesInALaterFrame) {
    auto op = world->loadSceneAsync("Second");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world->activeSceneName(), "First");
    // The bound of 200 frames turns a load that does not finish into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 200 && !op->isDone(); ++i) world->runFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world->activeSceneName(), "Second");
    EXPECT_EQ(world->find("OnlyFirst"), nullptr);
}

TEST_F(SceneFlow, UnknownScenesAreRefused) {
    LogCapture log;
    EXPECT_FALSE(world->loadScene("Nowhere"));
    EXPECT_FALSE(world->loadScene(7));
    EXPECT_EQ(world->loadSceneAsync(-1), nullptr);
    // A scene change shows only after a frame, so without this line a wrongly accepted request
    // would go unnoticed.
    world->runFrames(1);
    EXPECT_EQ(world->activeSceneName(), "First");
    EXPECT_TRUE(log.contains("'Nowhere' is not in the build list"));
}

TEST_F(SceneFlow, InstantiatePlacesTheTemplateAndResolvesItsOwnReferences) {
    GameObject* a = world->instantiate("Crate", {5, 0, 0}, eulerToQuat({0, 90, 0}));
    GameObject* b = world->instantiate("Crate", {-5, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), Vec3(5, 0, 0));
    // Both instances hold the same text, Crate/Lid, yet each must find its own Lid and not the
    // first one in the world.
    EXPECT_EQ(a->getComponent<Marker>()->other.get(), a->findChild("Lid"));
    EXPECT_EQ(b->getComponent<Marker>()->other.get(), b->findChild("Lid"));
    EXPECT_EQ(world->findAllWithTag("Item").size(), 2u);
    LogCapture log;
    EXPECT_EQ(world->instantiate("Missing", {}, Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(log.contains("cannot instantiate template 'Missing'"));
}

TEST_F(SceneFlow, TemplateInstancesInsideSceneFilesTakeOverrides) {
    // Written after the world was created, which works because the file is read when the scene is
    // loaded.
    content.scene("Second", R"({"objects": [
        {"template": "Crate", "name": "Left", "position": [1, 0, 0], "override": [{"type": "Marker", "fields": {"number": 4}}]},
        {"template": "Crate", "name": "Right", "position": [2, 0, 0]}]})");
    ASSERT_TRUE(world->loadSceneNow("Second"));
    GameObject* left = world->find("Left");
    GameObject* right = world->find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->getComponent<Marker>()->number, 4);
    // The override on Left must not leak into the template: Right keeps the default 0.
    EXPECT_EQ(right->getComponent<Marker>()->number, 0);
    EXPECT_EQ(right->getComponent<Marker>()->other.get(), right->findChild("Lid"));
}

TEST(Random, SeededDrawsRepeat) {
    WorldOptions options;
    options.seed = 42;
    // Draws from the two worlds alternate below, so each world needs a generator of its own; a
    // shared one would hand them different parts of one sequence.
    World a(options), b(options);
    for (int i = 0; i < 20; ++i) {
        int x = a.randomRange(0, 10);
        EXPECT_EQ(x, b.randomRange(0, 10));
        EXPECT_GE(x, 0);
        // The upper bound is excluded: randomRange(0, 10) gives 0 to 9.
        EXPECT_LT(x, 10);
    }
}

} // namespace
