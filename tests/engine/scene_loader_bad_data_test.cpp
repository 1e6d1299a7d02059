/*
 * Feeds faulty scene and template data to the loader and checks that a bad part costs one problem
 * line while the rest still loads. The table-driven test parses a scene text, runs it through
 * instantiateData in a new World, then compares the objects created, their Probe numbers, the
 * report and the captured log. Two further tests enter through loadSceneNow and instantiate
 * instead, and the last two check template and asset names without a World. A component type has
 * to be registered with a world before that world loads data naming it.
 */
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

namespace {

// Target component for the loaded fields. Its defaults are part of the checks: a refused value
// leaves them alone, so number 4294967296 (2 to the power of 32, too big for a 32-bit int) must
// read back as 0.
class Probe : public Component {
public:
    int number = 0;
    float ratio = 0;
    std::string label;
};

// `depth` objects named "n", each the only child of the one before.
std::string nestedChildren(int depth) {
    std::string text;
    // All openers come first and all closers after them. Depth 2 gives {"name": "n", "children":
    // [{"name": "n", "children": []}]}, so the innermost list is empty.
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return R"({"objects": [)" + text + "]}";
}

std::string chainPath(int depth) {
    std::string path = "n";
    // Starts at 1 because the first name is already in the path: depth 3 gives n/n/n.
    for (int i = 1; i < depth; ++i) path += "/n";
    return path;
}

std::string deepArray(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string flatObjects(size_t count) {
    std::string text = R"({"objects": [)";
    // The comma goes before every entry but the first. The entries carry no name, and the loader
    // calls such objects GameObject.
    for (size_t i = 0; i < count; ++i) text += i ? ", {}" : "{}";
    return text + "]}";
}

struct Case {
    const char* what;
    std::string scene;
    std::vector<std::string> survivors;    // paths that must exist after the load
    size_t objectCount;                    // objects created in all
    std::map<std::string, int> numbers;    // Probe.number read on these objects
    std::vector<std::string> problems;     // one problem line containing each, and no others
};

class BadSceneData : public ::testing::Test {
protected:
    testsupport::TempContent content{{"First"}};
    void SetUp() override {
        // SceneObject stands in this scene file alone, so finding it after a template was
        // instantiated would show that a name had climbed out of templates/.
        content.scene("First", R"({"objects": [{"name": "SceneObject"}]})");
        // The value 1 tells a number kept from the template apart from the Probe default 0 and
        // from the overrides, which use 4.
        content.templ("Crate", R"({"objects": [{"name": "Crate", "components": [{"type": "Probe", "fields": {"number": 1}}],
                                    "children": [{"name": "Lid"}]}]})");
        // Cycles of length one here and two below. The loader has to notice them while it expands
        // children, or the expansion would have no end.
        content.templ("Loop", R"({"objects": [{"name": "Loop", "children": [{"template": "Loop"}]}]})");
        content.templ("Ping", R"({"objects": [{"name": "Ping", "children": [{"template": "Pong"}]}]})");
        content.templ("Pong", R"({"objects": [{"name": "Pong", "children": [{"template": "Ping"}]}]})");
        // From here on the templates are broken at the top: a map instead of a list, a number as
        // root entry, a list with no root. None gives a root object, so the whole instance is left
        // out.
        content.templ("NotAList", R"({"objects": {"name": "X"}})");
        content.templ("NumberRoot", R"({"objects": [5]})");
        content.templ("Empty", R"({"objects": []})");
        content.templ("MapComponents", R"({"objects": [{"name": "M", "components": {"type": "Probe"}}]})");
    }
};

TEST_F(BadSceneData, EachProblemIsOneLineAndTheLoadGoesOnWithoutIt) {
    // A faulty entry falls away alone: when override entry 0 is the number 3, entry 1 still
    // applies and C reads 4, while a refused override leaves the template's 1. A Crate below a
    // Crate instance is no cycle and yields 2 + 2 = 4 objects, each with its Lid. The last row
    // offers 100005 entries and expects 100000 objects. The limits 64 and 100000 are spelled out
    // in the expected texts, so those must change together with the constants.
    const Case cases[] = {
        {"a name that is not a string", R"({"objects": [{"name": 5, "components": [{"type": "Probe", "fields": {"number": 2}}]}, {"name": "B"}]})",
         {"GameObject", "B"}, 2, {{"GameObject", 2}}, {"bad.json: GameObject: name: must be a string, got 5"}},
        {"a template that is not a string", R"({"objects": [{"name": "T", "template": 7}, {"template": ["Crate"]}, {"name": "B"}]})",
         {"B"}, 1, {}, {"bad.json: T: template: must be a template name, got 7; left out", "bad.json: GameObject: template: must be a template name, got [\"Crate\"]"}},
        {"an override entry that is not an object", R"({"objects": [{"template": "Crate", "name": "C", "override": [3, {"type": "Probe", "fields": {"number": 4}}]}]})",
         {"C", "C/Lid"}, 2, {{"C", 4}}, {"bad.json: C: override entry 0: must be an object with a component \"type\", got 3"}},
        {"an override without fields", R"({"objects": [{"template": "Crate", "name": "C", "override": [{"type": "Probe"}, {"type": "Probe", "fields": [1]}]}]})",
         {"C", "C/Lid"}, 2, {{"C", 1}}, {"C: override entry 0 (Probe): needs \"fields\"", "C: override entry 1 (Probe): needs \"fields\""}},
        {"an override list that is not a list", R"({"objects": [{"template": "Crate", "name": "C", "override": {"type": "Probe"}}]})",
         {"C", "C/Lid"}, 2, {{"C", 1}}, {"bad.json: C: override: must be a list"}},
        {"an override on an object that is no template instance", R"({"objects": [{"name": "A", "override": [{"type": "Probe", "fields": {"number": 4}}]}]})",
         {"A"}, 1, {}, {"bad.json: A: override: only a template instance takes overrides; ignored"}},
        {"an override of a component the template lacks", R"({"objects": [{"template": "Crate", "name": "C", "override": [{"type": "Ghost", "fields": {}}]}]})",
         {"C", "C/Lid"}, 2, {{"C", 1}}, {"bad.json: C: override entry 0: the template has no component Ghost"}},
        {"a template whose objects are not a list", R"({"objects": [{"template": "NotAList", "name": "N"}, {"name": "B"}]})",
         {"B"}, 1, {}, {"bad.json: N: template 'NotAList': \"objects\" must be a list"}},
        {"a template without objects", R"({"objects": [{"template": "Empty", "name": "E"}, {"name": "B"}]})",
         {"B"}, 1, {}, {"bad.json: E: template 'Empty': \"objects\" must be a list"}},
        {"a template whose root entry is a number", R"({"objects": [{"template": "NumberRoot", "name": "N"}, {"name": "B"}]})",
         {"B"}, 1, {}, {"bad.json: N: template 'NumberRoot': its root entry must be a JSON object, got 5"}},
        {"a template's components of the wrong type beside an instance list",
         R"({"objects": [{"template": "MapComponents", "name": "M", "components": [{"type": "Probe", "fields": {"number": 2}}]}]})",
         {"M"}, 1, {{"M", 2}}, {"bad.json: M: components: must be a list, got {\"type\": \"Probe\"}; left out"}},
        {"components and children of the wrong type", R"({"objects": [{"name": "A", "components": "Probe", "children": {"name": "K"}}]})",
         {"A"}, 1, {}, {"bad.json: A: components: must be a list, got \"Probe\"", "bad.json: A: children: must be a list"}},
        {"an object entry that is not an object", R"({"objects": [3, {"name": "B"}]})",
         {"B"}, 1, {}, {"bad.json: an object entry must be a JSON object, got 3"}},
        {"a file without an objects list", R"({"objects": {"name": "B"}})", {}, 0, {}, {"bad.json: the file has no \"objects\" list"}},
        {"component entries without a type, a wrong enabled flag, fields not an object",
         R"({"objects": [{"name": "A", "components": [{"fields": {}}, {"type": "Probe", "enabled": "no", "fields": [1]}]}]})",
         {"A"}, 1, {{"A", 0}},
         {"bad.json: A: a component entry needs a \"type\"", "bad.json: A: Probe.enabled: must be true or false", "bad.json: A: Probe: \"fields\" must be an object"}},
        {"a template that contains itself", R"({"objects": [{"template": "Loop", "name": "L"}]})",
         {"L"}, 1, {}, {"bad.json: L/Loop: template 'Loop' contains itself (Loop -> Loop); left out"}},
        {"two templates that contain each other", R"({"objects": [{"template": "Ping", "name": "P"}]})",
         {"P", "P/Pong"}, 2, {}, {"bad.json: P/Pong/Ping: template 'Ping' contains itself (Ping -> Pong -> Ping); left out"}},
        {"a template used inside its own instance is no cycle",
         R"({"objects": [{"template": "Crate", "name": "Outer", "children": [{"template": "Crate", "name": "Inner"}]}]})",
         {"Outer", "Outer/Lid", "Outer/Inner", "Outer/Inner/Lid"}, 4, {{"Outer", 1}, {"Outer/Inner", 1}}, {}},
        {"template names that leave templates/",
         R"({"objects": [{"template": "../scenes/First", "name": "Up"}, {"template": "/etc/hostname", "name": "Abs"}, {"name": "B"}]})",
         {"B"}, 1, {},
         {"bad.json: Up: template '../scenes/First': a template name must stay inside templates/", "bad.json: Abs: template '/etc/hostname': a template name must not be an absolute path"}},
        {"children nested 10,000 deep", nestedChildren(10000), {chainPath(kMaxObjectDepth)}, size_t(kMaxObjectDepth), {},
         {"bad.json: " + chainPath(kMaxObjectDepth) + ": children: objects nest deeper than 64 levels; the deeper ones are left out"}},
        {"arrays nested 100,000 deep in a field of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"label": )" + deepArray(100000) + R"(, "number": 3}}]}]})",
         {"A"}, 1, {{"A", 3}}, {"bad.json: A: Probe.label: wrong type: expected string, got [[[[...]]]] (expected string)"}},
        {"numbers outside the range of their field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"number": 4294967296, "ratio": 1e39}}]}]})",
         {"A"}, 1, {{"A", 0}},
         {"bad.json: A: Probe.number: 4294967296 is outside the range of an int", "bad.json: A: Probe.ratio: 1e+39 is outside the range of a float"}},
        {"more objects than one load may create", flatObjects(kMaxObjectsPerLoad + 5), {"GameObject"}, kMaxObjectsPerLoad, {},
         {"bad.json: GameObject: more than 100000 objects in one load; the rest are left out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldOptions options;
        options.contentDir = content.dir();
        // A new world per row, so that objects().size() counts this row's objects alone.
        World world(options);
        // The loader finds the type and its members by these names. Without them the rows would
        // report an unknown component or field instead of the problem under test.
        world.registry().add<Probe>("Probe").field("number", &Probe::number).field("ratio", &Probe::ratio).field("label", &Probe::label);
        // Parsed here and not by the engine's file reading, so the label array arrives at full
        // depth and is refused for its type alone.
        nlohmann::json data = nlohmann::json::parse(c.scene);
        LogCapture log;
        LoadReport report = instantiateData(world, data, "bad.json", nullptr, nullptr);

        EXPECT_EQ(world.objects().size(), c.objectCount);
        for (const std::string& path : c.survivors) EXPECT_NE(world.find(path), nullptr) << path;
        for (const auto& [path, number] : c.numbers) {
            GameObject* object = world.find(path);
            // ASSERT guards the dereferences below. A failure ends the whole test, so later rows
            // do not run.
            ASSERT_NE(object, nullptr) << path;
            ASSERT_NE(object->getComponent<Probe>(), nullptr) << path;
            EXPECT_EQ(object->getComponent<Probe>()->number, number) << path;
        }
        // Rules out extra lines together with the loop below: as many lines as expected texts, and
        // each text in exactly one line.
        EXPECT_EQ(report.problems.size(), c.problems.size());
        for (const std::string& expected : c.problems) {
            EXPECT_EQ(log.count(expected), 1u) << "no single log line with: " << expected;
            size_t inReport = 0;
            for (auto& line : report.problems) inReport += line.find(expected) != std::string::npos;
            EXPECT_EQ(inReport, 1u) << expected;
        }
        // Long paths and quoted values must stay bounded. The path of 64 nested objects takes 64
        // names and 63 slashes, 127 characters, and the array of 100,000 levels is shortened to
        // [[[[...]]]].
        for (const std::string& line : report.problems) EXPECT_LT(line.size(), 400u) << "problem lines stay short";
    }
}

TEST_F(BadSceneData, FilesNestedTooDeepLoadWithoutTheirDeepParts) {
    const std::string deep = deepArray(100000);
    // Replaces the First scene from SetUp. The deep value sits outside the objects list, which
    // shows that the depth limit covers the whole file and that the objects beside the value are
    // kept.
    content.scene("First", R"({"environment": {"fog": )" + deep + R"(}, "objects": [{"name": "Kept", "children": [{"template": "Deep"}]}]})");
    // The deep label shares its fields with number, so reading back 6 means that the cut took the
    // deep value and not its neighbour.
    content.templ("Deep", R"({"objects": [{"name": "Deep", "components": [{"type": "Probe", "fields": {"label": )" + deep + R"(, "number": 6}}]}]})");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    world.registry().add<Probe>("Probe").field("number", &Probe::number).field("label", &Probe::label);
    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("First"));
    ASSERT_NE(world.find("Kept/Deep"), nullptr);
    EXPECT_EQ(world.find("Kept/Deep")->getComponent<Probe>()->number, 6);
    EXPECT_EQ(log.count("scenes/First.json: values nest deeper than 256 levels; the deeper parts are left out"), 1u);
    EXPECT_EQ(log.count("templates/Deep.json: values nest deeper than 256 levels; the deeper parts are left out"), 1u);
    // Cutting leaves an array in place, so the label still fails as a wrong type and gets a line
    // of its own.
    EXPECT_EQ(log.count("Kept/Deep: Probe.label: wrong type: expected string"), 1u);
}

TEST_F(BadSceneData, InstantiatingRefusesTemplateNamesThatLeaveTheTemplatesFolder) {
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    LogCapture log;
    // The name leads from templates/ to a scene file that exists, so the null result comes from
    // the name check and not from a missing file.
    EXPECT_EQ(world.instantiate("../scenes/First", {}, Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(world.find("SceneObject"), nullptr) << "the scene file outside templates/ was not read";
    EXPECT_EQ(log.count("cannot instantiate template '../scenes/First': a template name must stay inside templates/"), 1u);
    EXPECT_NE(world.instantiate("Crate", {}, Quat(1, 0, 0, 0)), nullptr);
}

TEST(TemplateNames, OnlyNamesInsideTheTemplatesFolderAreAccepted) {
    // An empty result means accepted. Names like ..x and x.. pass, so the check has to compare
    // whole path segments and cannot just search for two dots.
    for (const char* good : {"suv", "vehicles/bus", "a.b", "..x", "x.."})
        EXPECT_EQ(templateNameProblem(good), "") << good;
    // Refused are segments that are empty, a single dot or two dots, and also a leading slash,
    // backslashes and a newline. Even a/.. is refused, although it would end at the folder itself.
    for (const char* bad : {"", "..", "../x", "a/../../b", "a/..", "/etc/passwd", "a//b", "a/", "./a", "a\\..\\b", "a\nb"})
        EXPECT_NE(templateNameProblem(bad), "") << bad;
    std::string why;
    // A refused name gives an empty path and puts the reason in why. An accepted one is joined
    // from the content folder, templates/, the name and .json.
    EXPECT_EQ(templateFile("/content", "../scenes/MainMenu", &why), "");
    EXPECT_NE(why, "");
    EXPECT_EQ(templateFile("/content", "vehicles/bus", &why), "/content/templates/vehicles/bus.json");
}

// Asset names come from scene data too: one that leaves the content folder never reaches a loader.
TEST(AssetNames, NamesThatLeaveTheContentFolderAreNotLoaded) {
    // Hides the Probe component inside this test, so Probe below means an asset type.
    struct Probe : Asset {};
    AssetStore store;
    std::vector<std::string> asked;
    // Records each name the loader is asked for, which tells a name refused beforehand from one
    // that a loader was given and could not load.
    store.setLoader(typeid(Probe), [&](const std::string& name) {
        asked.push_back(name);
        return std::make_shared<Probe>();
    });
    for (const char* bad : {"../../etc/passwd", "/etc/hostname", "sprites/../../x", "a\\b"})
        EXPECT_EQ(store.get<Probe>(bad), nullptr) << bad;
    // front() runs only if the expectation fails, that is when asked has an element; on success
    // the streamed part is not evaluated.
    EXPECT_TRUE(asked.empty()) << asked.front();
    for (const char* good : {"horn", "sprites/ring", "Paint 3"}) EXPECT_NE(store.get<Probe>(good), nullptr) << good;
    EXPECT_EQ(asked, (std::vector<std::string>{"horn", "sprites/ring", "Paint 3"}));
}

} // namespace
