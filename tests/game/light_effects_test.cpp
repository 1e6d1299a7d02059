/*
 * Runs the camera-dependent light effects in a headless world and checks what they write to
 * materials, scales, rotations and renderer flags. A shared fixture supplies the main camera and
 * tinted quads; each test places objects relative to that camera, adds the effect, steps frames
 * and reads the result back. Several effects act only after the render system has reported their
 * renderer visible, so frames must run before the checks. Fades and occlusion tests follow game
 * time, which some tests stop by setting the time scale to 0.
 */
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/cameras/LightManager.h"
#include "game/effects/CenterLensFlare.h"
#include "game/effects/LightShaft.h"
#include "game/effects/MistAroundCamera.h"
#include "game/effects/ShaftVolume.h"
#include "game/effects/SimpleFlare.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/FlareLookAt.h"
#include "settings_world.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace engine;
using game::Axis;
using game::FlareType;
using settings_test::SettingsWorld;

namespace {

constexpr float kFrame = 1.0f / 60;

// A main camera at the origin looking along +z; the render system (headless) tells renderers
// in its view that they became visible, as in the game.
class EffectWorld : public SettingsWorld {
public:
    EffectWorld() {
        GameObject& eye = world.createObject("Main Camera");
        eye.tag = "MainCamera";
        // A plain pointer into the object owned by the world, valid as long as the main camera is
        // not destroyed.
        camera = &eye.addComponent<Camera>();
        camera->farClipPlane = 2000;
    }
    // A quad with its own tinted material at `position`.
    GameObject& quad(const std::string& name, Vec3 position, Color tint) {
        GameObject& object = world.createObject(name);
        object.transform().setPosition(position);
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = world.assets().get<MeshData>("quad");
        // A new material for each quad, so an effect that changes one tint cannot change another
        // quad's.
        auto material = std::make_shared<Material>(ShaderKind::Unlit);
        material->setColor("_TintColor", tint);
        renderer.setSharedMaterial(material);
        return object;
    }
    // Reads the stored tint, which may lie outside 0 to 1; the tests use that to see how far a
    // fade overshoots.
    static float tintAlpha(GameObject& object) {
        return object.getComponent<MeshRenderer>()->material()->getColor("_TintColor").a;
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    Camera* camera = nullptr;
};

TEST(LightShaft, FadesInBeyondItsStartDistanceAndOutInsideIt) {
    EffectWorld w;
    GameObject& shaft = w.quad("Shaft", {0, 0, 150}, {1, 1, 1, 0});
    auto& light = shaft.addComponent<game::LightShaft>();
    w.frames(2); // seen, and the camera taken at the end of the first frame
    ASSERT_TRUE(light.canCompute);
    ASSERT_EQ(light.target.get(), &w.camera->gameObject());
    const float before = EffectWorld::tintAlpha(shaft);
    w.world.frame(1.0f / 60);
    EXPECT_NEAR(EffectWorld::tintAlpha(shaft) - before, 30.0f / 60, 1e-4f) << "30 alpha per second";
    // A step is 30 / 60 = 0.5, so a fade that stops at the first value past the limit ends in the
    // range from 1 up to 1.5. One step too many would fail the check below.
    w.frames(3);
    const float settled = EffectWorld::tintAlpha(shaft);
    EXPECT_GE(settled, 1);
    EXPECT_LT(settled, 1.5f) << "unclamped, but it stops once past 1";
    EXPECT_FLOAT_EQ(light.distance, 150);
    EXPECT_EQ(shaft.getComponent<MeshRenderer>()->material()->getColor("_TintColor").r, 1);
    EXPECT_FLOAT_EQ(shaft.getComponent<MeshRenderer>()->material()->color().a, 1) << "drawn fully in";

    // Within 100 units it fades back out at the same rate, and stays at or just under 0.
    w.camera->transform().setPosition({0, 0, 60});
    // The camera at z = 60 is 150 - 60 = 90 units from the shaft, inside the 100 at which the fade
    // turns round.
    w.frames(1);
    EXPECT_NEAR(settled - EffectWorld::tintAlpha(shaft), 0.5f, 1e-4f);
    // Four more steps could take away 2.0, more than is left, so the alpha stays above -0.5 only
    // if the fade stops by itself.
    w.frames(4);
    EXPECT_LE(EffectWorld::tintAlpha(shaft), 0);
    EXPECT_GT(EffectWorld::tintAlpha(shaft), -0.5f);
    EXPECT_FLOAT_EQ(shaft.getComponent<MeshRenderer>()->material()->color().a, 0) << "drawn faded out";

    // Paused: no game time, no fading.
    w.camera->transform().setPosition({0, 0, 0});
    // Back at 150 units the shaft would fade in again, so an unchanged alpha shows that the pause
    // holds it.
    w.world.time().setTimeScale(0);
    const float paused = EffectWorld::tintAlpha(shaft);
    w.frames(5);
    EXPECT_FLOAT_EQ(EffectWorld::tintAlpha(shaft), paused);
}

TEST(LightShaft, DoesNothingWhileOffScreenAndTheManagerRetargetsIt) {
    EffectWorld w;
    // The camera looks along +z, so a quad at z = -150 is never in view and its fade never starts.
    GameObject& behind = w.quad("Behind", {0, 0, -150}, {1, 1, 1, 0});
    auto& light = behind.addComponent<game::LightShaft>();
    w.frames(10);
    EXPECT_FALSE(light.canCompute);
    EXPECT_FLOAT_EQ(EffectWorld::tintAlpha(behind), 0);

    auto& manager = w.world.createObject("Lights").addComponent<game::LightManager>();
    manager.lighShaft = {&light};
    GameObject& other = w.world.createObject("Other");
    // One frame lets the manager find the main camera by itself before the test gives it another
    // target.
    w.frames(1);
    EXPECT_EQ(manager.target.get(), &w.camera->gameObject());
    manager.SetTarget(&other);
    // No frame runs after SetTarget, so the manager has to hand the new target to its shafts
    // within the call.
    EXPECT_EQ(light.target.get(), &other);
}

TEST(ShaftVolume, OpacityIsTheCameraDistanceOverTheMultiplier) {
    struct Case {
        float distance;
        float alpha;
    };
    // The cases imply a multiplier of 100: 50 / 100 = 0.5 and 250 / 100 = 2.5, so the result is
    // not clamped at 1. The initial alpha of 0.1 is replaced, not scaled.
    for (const Case& c : {Case{50, 0.5f}, Case{100, 1}, Case{250, 2.5f}}) {
        SCOPED_TRACE(c.distance);
        EffectWorld w;
        GameObject& volume = w.quad("Volume", {0, 0, c.distance}, {0.9f, 0.8f, 0.5f, 0.1f});
        volume.addComponent<game::ShaftVolume>();
        w.frames(2);
        const Color tint = volume.getComponent<MeshRenderer>()->material()->getColor("_TintColor");
        EXPECT_NEAR(tint.a, c.alpha, 1e-4f);
        EXPECT_EQ(tint.r, 0.9f) << "the colour it started with";
        EXPECT_EQ(tint.b, 0.5f);
    }
}

TEST(SimpleFlare, ScalesWithTheCameraDistanceByTypeAndAxis) {
    struct Case {
        FlareType type;
        Axis axis;
        float distance;
        Vec3 scale; // from a base of (2, 1, 1)
    };
    // With 0.03 per unit of distance, Positive multiplies the base and Negative adds to it. At 100
    // the amount is 3: Positive XY gives (2 * 3, 1 * 3) = (6, 3), Negative XY gives (2 + 3, 1 + 3)
    // = (5, 4). An axis that is not chosen keeps its base, and z stays 1 throughout.
    const Case cases[] = {
        {FlareType::Positive, Axis::XY, 100, {6, 3, 1}},  {FlareType::Positive, Axis::XY, 200, {12, 6, 1}},
        {FlareType::Positive, Axis::X, 100, {6, 1, 1}},   {FlareType::Positive, Axis::Y, 100, {2, 3, 1}},
        {FlareType::Negative, Axis::X, 100, {5, 1, 1}},   {FlareType::Negative, Axis::Y, 200, {2, 7, 1}},
        {FlareType::Negative, Axis::XY, 100, {5, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EffectWorld w;
        GameObject& sprite = w.quad("Flare", {0, 0, c.distance}, {1, 1, 1, 1});
        // Set before the first frame, so that the flare works from this scale and not from the
        // default one.
        sprite.transform().setLocalScale({2, 1, 1});
        auto& flare = sprite.addComponent<game::SimpleFlare>();
        flare.flareType = c.type;
        flare.axis = c.axis;
        w.frames(1);
        const Vec3 scale = sprite.transform().localScale();
        EXPECT_NEAR(scale.x, c.scale.x, 1e-4f);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-4f);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-4f);
        EXPECT_EQ(flare.positive, c.type == FlareType::Positive);
    }
    // Beyond `distance` the scale stays where it was.
    EffectWorld w;
    GameObject& sprite = w.quad("Flare", {0, 0, 100}, {1, 1, 1, 1});
    auto& flare = sprite.addComponent<game::SimpleFlare>();
    // 100 lies inside this limit and 400 outside, so the second frame must leave the scale of the
    // first alone.
    flare.distance = 150;
    w.frames(1);
    const Vec3 near = sprite.transform().localScale();
    sprite.transform().setPosition({0, 0, 400});
    w.frames(1);
    EXPECT_FALSE(flare.canFade);
    EXPECT_EQ(sprite.transform().localScale(), near);
}

TEST(SimpleFlare, FacesTheCameraOnceSeen) {
    EffectWorld w;
    w.camera->transform().setEulerAngles({10, 20, 0});
    GameObject& copying = w.quad("Copying", w.camera->transform().forward() * 50.0f, {1, 1, 1, 1});
    copying.addComponent<game::SimpleFlare>();
    // The 5 units sideways make the direction to the camera differ from the reverse of the
    // camera's forward, so merely turning the camera's rotation round would not pass.
    GameObject& facing = w.quad("Facing", w.camera->transform().forward() * 60.0f + Vec3{5, 0, 0}, {1, 1, 1, 1});
    facing.addComponent<game::SimpleFlare>().parallel = true;
    w.frames(3);
    const Quat camera = w.camera->transform().rotation();
    // The absolute value is needed because q and -q are the same rotation, and their dot product
    // is then -1.
    EXPECT_NEAR(std::abs(glm::dot(copying.transform().rotation(), camera)), 1, 1e-5f) << "the camera's own rotation";
    const Vec3 toCamera = glm::normalize(w.camera->transform().position() - facing.transform().position());
    EXPECT_NEAR(glm::dot(facing.transform().forward(), toCamera), 1, 1e-4f) << "looking at the camera";
}

TEST(SimpleFlare, FollowsTheCameraTheSwitchShows) {
    EffectWorld w;
    GameObject& sprite = w.quad("Flare", {0, 0, 50}, {1, 1, 1, 1});
    sprite.tag = "Flare";
    auto& flare = sprite.addComponent<game::SimpleFlare>();
    flare.parallel = true;
    sprite.addComponent<game::FlareLookAt>();
    GameObject& side = w.world.createObject("Side Camera");
    side.transform().setPosition({40, 5, 50});
    side.addComponent<Camera>();
    // Inactive until the switch selects it, so the flare begins with the main camera.
    side.setActive(false);
    auto& cameras = w.world.createObject("Cameras").addComponent<game::CameraSwitch>();
    // Index 0 is deliberately null; the test selects only index 1.
    cameras.cameras = {nullptr, &side};
    w.frames(2);
    cameras.SelectCamera(1);
    w.frames(2);
    EXPECT_EQ(flare.cam.get(), &side);
    // From the side camera this is sqrt(40² + 5²), about 40.3, while the main camera is 50 away,
    // so a flare still tied to the old camera fails.
    EXPECT_NEAR(flare.Dist, glm::distance(Vec3{0, 0, 50}, Vec3{40, 5, 50}), 1e-3f);
    const Vec3 toSide = glm::normalize(side.transform().position() - sprite.transform().position());
    EXPECT_NEAR(glm::dot(sprite.transform().forward(), toSide), 1, 1e-4f);
}

TEST(SimpleFlare, AWallBetweenItAndTheCameraHidesItUntilTheWallGoes) {
    EffectWorld w;
    GameObject& sprite = w.quad("Flare", {0, 0, 80}, {1, 1, 1, 1});
    auto& flare = sprite.addComponent<game::SimpleFlare>();
    auto* renderer = sprite.getComponent<MeshRenderer>();
    w.frames(1);
    GameObject& wall = w.world.createObject("Wall");
    wall.transform().setPosition({0, 0, 40});
    wall.addComponent<BoxCollider>().size = {10, 10, 1};
    // The division rounds down, and two extra frames make sure that a full interval has passed, so
    // at least one occlusion test has seen the wall.
    w.frames(int(flare.updateInterval / kFrame) + 2);
    EXPECT_FALSE(renderer->enabled()) << "hidden within one test interval";

    w.world.destroy(wall);
    w.frames(int(flare.updateInterval / kFrame) + 2);
    EXPECT_TRUE(renderer->enabled()) << "shown again at the next test";

    // The test runs on game time: paused, a new wall is not noticed.
    GameObject& second = w.world.createObject("Wall 2");
    second.transform().setPosition({0, 0, 40});
    second.addComponent<BoxCollider>().size = {10, 10, 1};
    w.world.time().setTimeScale(0);
    // These frames add no game time, so the interval cannot run out and the flare stays shown
    // behind the new wall.
    w.frames(60);
    EXPECT_TRUE(renderer->enabled());
}

TEST(CenterLensFlare, ShowsItsMeshWhileOnScreenAndHidesItWhenItLeaves) {
    EffectWorld w;
    GameObject& lamp = w.quad("Lamp Glow", {0, 0, 30}, {1, 1, 1, 1});
    auto& flare = lamp.addComponent<game::CenterLensFlare>();
    auto* mesh = lamp.getComponent<MeshRenderer>();
    w.frames(1);
    EXPECT_TRUE(flare.visible);
    EXPECT_TRUE(mesh->enabled());
    // Half a turn about y points the camera along -z and leaves the lamp behind it; the next frame
    // reports the change.
    w.camera->transform().setEulerAngles({0, 180, 0});
    w.frames(1);
    EXPECT_FALSE(flare.visible);
    EXPECT_FALSE(mesh->enabled());
}

TEST(CenterLensFlare, TogglesTheNearestAncestorMeshWhenItsObjectHasNone) {
    EffectWorld w;
    GameObject& lamp = w.quad("Lamp", {0, 0, 30}, {1, 1, 1, 1});
    GameObject* glow = w.world.createObject("Glow", &lamp);
    auto& flare = glow->addComponent<game::CenterLensFlare>();
    // Calls the visibility handlers directly, without running a frame, because the glow object has
    // no renderer of its own. The flag that changes belongs to the parent lamp.
    flare.onBecameInvisible();
    EXPECT_FALSE(lamp.getComponent<MeshRenderer>()->enabled());
    flare.onBecameVisible();
    EXPECT_TRUE(lamp.getComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(flare.visible);
}

// The play camera far from the origin, turned to face +x: a prewarmed mist forms in its first
// frame round the point ahead of it, not where the emitter was loaded, and follows it on.
TEST(MistAroundCamera, APrewarmedMistFormsAheadOfTheCameraAndFollowsIt) {
    EffectWorld w;
    w.camera->transform().setPosition({500, 10, -300});
    w.camera->transform().setEulerAngles({10, 90, 0});
    GameObject& fog = w.world.createObject("Fog");
    auto& mist = fog.addComponent<ParticleSystem>();
    mist.shape = EmitterShape::Box;
    mist.boxSize = {20, 2, 10};
    // Without speed the particles stay where they were born, so their positions show where the
    // emitter stood at that moment.
    mist.speed = 0;
    mist.rate = 20;
    mist.lifetime = 5;
    mist.prewarm = true;
    fog.addComponent<game::MistAroundCamera>().offset = {0, -2, 30};
    w.frames(1);
    // 20 per second for 5 seconds settles at about 100 particles. One frame without prewarming
    // would give hardly any, so 60 is a loose bound that still tells the two apart.
    ASSERT_GT(mist.particles().size(), 60u);
    for (const Particle& p : mist.particles()) {
        // Ahead is +x: the box's 10 m depth runs along x, its 20 m width along z.
        EXPECT_NEAR(p.position.x, 530, 5.01f);
        // The camera's height 10 plus the offset -2. If the 10 degree pitch were applied to the
        // offset, 30 units ahead would sink by about 5 more and miss this range.
        EXPECT_NEAR(p.position.y, 8, 1.01f);
        EXPECT_NEAR(p.position.z, -300, 10.01f);
    }
    w.camera->transform().setPosition({600, 10, -300});
    w.frames(1);
    EXPECT_NEAR(fog.transform().position().x, 630, 1e-3);
    EXPECT_NEAR((fog.transform().rotation() * Vec3(0, 0, 1)).y, 0, 1e-5) << "level, whatever the camera's pitch";
}

} // namespace
