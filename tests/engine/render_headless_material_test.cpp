/*
 * Checks how materials are shared, copied, changed and loaded, using worlds with rendering
 * installed but looking at objects rather than pixels. A material reaches a renderer from code,
 * from scene data or from a JSON file found by name in the asset store. Renderers share it until
 * one asks for its own or a scene gives it a colour; from then on that renderer draws its
 * instance. Bad scene fields end up in the load report, while a bad material file gives a null
 * pointer and a reason.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/Texture.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

std::unique_ptr<World> renderWorld(const std::string& contentDir = {}) {
    WorldOptions options;
    // An empty argument leaves the default content folder of WorldOptions in place.
    if (!contentDir.empty()) options.contentDir = contentDir;
    auto world = std::make_unique<World>(options);
    // Scene data names its components by type, so the types must be registered before a scene is
    // instantiated.
    registerRenderComponents(world->registry());
    installRendering(*world, EngineConfig{});
    return world;
}

// The returned reference points into the world's object, so it must not outlive the world.
MeshRenderer& cubeWith(World& world, const std::string& name, std::shared_ptr<Material> material) {
    auto& renderer = world.createObject(name).addComponent<MeshRenderer>();
    renderer.mesh = world.assets().get<MeshData>("cube");
    renderer.setSharedMaterial(std::move(material));
    return renderer;
}

TEST(MaterialInstances, ChangingOneRenderersMaterialLeavesTheSharedOneAlone) {
    auto world = renderWorld();
    auto paint = std::make_shared<Material>(ShaderKind::Lit, Color::blue());
    MeshRenderer& left = cubeWith(*world, "Left", paint);
    MeshRenderer& right = cubeWith(*world, "Right", paint);

    // Asking for material() is what creates the instance; the checks below show that later calls
    // return the same one and that it is drawn in place of the shared material.
    auto own = left.material();
    own->setColor(Color::red());
    own->setFloat("_Glossiness", 0.9f);
    EXPECT_NE(own, paint);
    EXPECT_EQ(left.material(), own) << "one instance per renderer, kept";
    EXPECT_EQ(left.drawnMaterial(), own);
    EXPECT_EQ(left.sharedMaterial(), paint);
    EXPECT_EQ(paint->color(), Color::blue());
    EXPECT_FALSE(paint->hasFloat("_Glossiness"));
    EXPECT_EQ(right.drawnMaterial(), paint);

    // The shared material still reaches every renderer without an instance.
    paint->setColor(Color::green());
    EXPECT_EQ(right.drawnMaterial()->color(), Color::green());
    // The instance is a copy and not a view, so later changes to the shared paint do not reach it.
    EXPECT_EQ(left.drawnMaterial()->color(), Color::red());

    // A new shared material replaces the instance.
    auto chrome = std::make_shared<Material>(ShaderKind::Lit, Color::white());
    // Drops the red instance as well; otherwise the renderer would go on drawing it and ignore
    // chrome.
    left.setSharedMaterial(chrome);
    EXPECT_FALSE(left.hasInstanceMaterial());
    EXPECT_EQ(left.drawnMaterial(), chrome);
}

TEST(MaterialInstances, SceneColourGivesTheRendererItsOwnInstance) {
    auto world = renderWorld();
    auto data = nlohmann::json::parse(R"({"objects": [
      {"name": "Red", "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": "lit", "color": [1, 0, 0]}}]},
      {"name": "Plain", "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": "lit"}}]}
    ]})");
    LoadReport report = instantiateData(*world, data, "inline.json", nullptr, nullptr);
    // The first problem is read only when the check fails, so an empty list is no danger here.
    ASSERT_TRUE(report.problems.empty()) << report.problems.front();
    auto* red = world->find("Red")->getComponent<MeshRenderer>();
    auto* plain = world->find("Plain")->getComponent<MeshRenderer>();
    auto lit = world->assets().get<Material>("lit");
    EXPECT_EQ(red->drawnMaterial()->color(), Color::red());
    // The red went into the first renderer's instance. Had it gone into the asset, the second
    // object, which uses the same "lit", would be red too.
    EXPECT_EQ(lit->color(), Color::white());
    EXPECT_EQ(plain->drawnMaterial(), lit);
    // The asset store returns the same object for the same name, so comparing pointers is enough.
    EXPECT_EQ(plain->mesh, world->assets().get<MeshData>("sphere"));
}

// What a per-frame setter writes through a handle is what a reader by name sees, the lit
// constants follow, and a copy's properties are its own.
TEST(MaterialProperties, AHandleWritesTheNamedPropertyOfItsOwnMaterialOnly) {
    Material material(ShaderKind::Lit, Color::white());
    // A handle can be had before the property has a value; the writes below give it one.
    auto tint = material.colorProperty("_TintColor");
    auto emission = material.colorProperty("_EmissionColor");
    auto gloss = material.floatProperty("_Glossiness");
    ASSERT_TRUE(tint && emission && gloss);
    // An empty handle, so the main colour cannot be changed through this route.
    EXPECT_FALSE(material.colorProperty("_Color")) << "the main colour has its own setter";

    // The writes that follow must raise this number, so that a change can be noticed by comparing
    // revisions.
    const uint64_t before = material.revision();
    material.set(tint, {1, 1, 1, 0.25f});
    material.set(emission, {0.5f, 0.2f, 0, 1});
    material.set(gloss, 0.9f);
    EXPECT_EQ(material.getColor("_TintColor").a, 0.25f);
    // The property is set by now, so the fallback passed here is not what comes back.
    EXPECT_EQ(material.get(tint, Color::black()).a, 0.25f);
    EXPECT_EQ(material.lit().emission, (Color{0.5f, 0.2f, 0, 1}));
    EXPECT_FLOAT_EQ(material.lit().glossiness, 0.9f);
    EXPECT_GT(material.revision(), before);

    // By name, "_Color" leads to the main colour, so both ways of reading it must agree.
    material.setColor("_Color", {0.1f, 0.2f, 0.3f, 1});
    EXPECT_EQ(material.color(), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(material.getColor("_Color"), material.color());

    auto copy = material.instantiate();
    material.set(tint, {1, 1, 1, 0.75f});
    // The handle came from `material`, so the copy ignores it. It keeps the 0.25 it had when
    // copied, while the original has moved on to 0.75 and neither shows the 0 written here.
    copy->set(tint, {1, 1, 1, 0});
    EXPECT_EQ(copy->getColor("_TintColor").a, 0.25f) << "another material's handle changes nothing";
    EXPECT_EQ(material.getColor("_TintColor").a, 0.75f);
}

TEST(MaterialData, SceneProblemsNameTheField) {
    auto world = renderWorld();
    LogCapture quiet;
    auto data = nlohmann::json::parse(R"({"objects": [
      {"name": "Odd", "components": [{"type": "MeshRenderer", "fields": {"mesh": "teapot", "material": "no such", "color": "red"}}]},
      {"name": "Lamp", "components": [{"type": "Light", "fields": {"type": "lava"}}]}
    ]})");
    LoadReport report = instantiateData(*world, data, "odd.json", nullptr, nullptr);
    // Three bad fields on Odd and one on Lamp: loading goes on past a bad field instead of
    // stopping at the first.
    ASSERT_EQ(report.problems.size(), 4u);
    // Both fragments must stand in the same line, so a field name from one problem cannot pair
    // with a value from another.
    auto reported = [&](const std::string& fragment, const std::string& also) {
        for (const std::string& line : report.problems)
            if (line.find(fragment) != std::string::npos && line.find(also) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("Odd: MeshRenderer.mesh", "teapot"));
    EXPECT_TRUE(reported("Odd: MeshRenderer.material", "no such"));
    EXPECT_TRUE(reported("Odd: MeshRenderer.color", "color"));
    EXPECT_TRUE(reported("Lamp: Light.type", "\"spot\"")) << "lists the light kinds";
}

TEST(MaterialData, LoadsMaterialFilesFromTheContentFolder) {
    testsupport::TempContent content;
    std::filesystem::create_directories(content.dir() + "/materials");
    // The colour has three numbers, so its alpha must come out as 1, while _TintColor brings its
    // own 0.5.
    content.write("materials/paint.json", R"({"shader": "unlit", "color": [0.2, 0.4, 0.6], "texture": "checker",
        "blend": "transparent", "textureScale": [4, 2], "floats": {"_Intensity": 2.5}, "colors": {"_TintColor": [1, 0, 0, 0.5]}})");
    content.write("materials/broken.json", R"({"shader": "lit", "sparkle": true})");
    auto world = renderWorld(content.dir());

    // Found by bare name, without the folder or the ending.
    auto paint = world->assets().get<Material>("paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->shader, ShaderKind::Unlit);
    EXPECT_EQ(paint->blend, BlendMode::Transparent);
    EXPECT_EQ(paint->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(paint->textureScale, Vec2(4, 2));
    EXPECT_FLOAT_EQ(paint->getFloat("_Intensity"), 2.5f);
    EXPECT_EQ(paint->getColor("_TintColor"), (Color{1, 0, 0, 0.5f}));
    ASSERT_NE(paint->texture, nullptr);
    // The texture name is resolved through the same asset store, so the material shares the
    // texture instead of holding a copy.
    EXPECT_EQ(paint->texture, world->assets().get<Texture>("checker"));

    LogCapture log;
    // One unknown key refuses the whole material; dropping just the key would hide a misspelling.
    EXPECT_EQ(world->assets().get<Material>("broken"), nullptr);
    EXPECT_TRUE(log.contains("unknown material key 'sparkle'"));
    EXPECT_EQ(world->assets().get<Material>("absent"), nullptr);
}

struct BadMaterial {
    const char* json;
    // A fragment the error must contain, enough to show that the right part was blamed.
    const char* complaint;
};

class BadMaterialTest : public ::testing::TestWithParam<BadMaterial> {};

TEST_P(BadMaterialTest, IsRefusedWithAReason) {
    // Nothing is added to this store, so the texture name "nowhere" cannot be found in it.
    AssetStore assets;
    std::string error;
    EXPECT_EQ(Material::fromJson(nlohmann::json::parse(GetParam().json), assets, error), nullptr);
    EXPECT_NE(error.find(GetParam().complaint), std::string::npos) << error;
}

// All five are well-formed JSON, so parsing succeeds and the refusal comes from fromJson: an
// unknown shader, a colour with two numbers, a missing texture, text where a number belongs, and
// an array at the top level.
INSTANTIATE_TEST_SUITE_P(Cases, BadMaterialTest,
                         ::testing::Values(BadMaterial{R"({"shader": "glass"})", "shader"},
                                           BadMaterial{R"({"color": [1, 0]})", "color"},
                                           BadMaterial{R"({"texture": "nowhere"})", "unknown texture 'nowhere'"},
                                           BadMaterial{R"({"floats": {"_Glossiness": "shiny"}})", "floats._Glossiness"},
                                           BadMaterial{R"([1, 2])", "JSON object"}));

} // namespace
