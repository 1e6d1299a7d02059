/*
 * Draws small scenes with the engine's real OpenGL renderer and checks the pixels read back
 * against colours worked out by hand. The common path is a fixture that builds a world with one
 * camera, helpers that add shapes and lights, a draw that runs one frame and copies it into a byte
 * buffer, and lookups by image position or by world point. Those lookups read the last frame
 * drawn, so a value to be compared across a change has to be saved before the next draw.
 * Parameterised suites repeat a scene over quality levels, effect orders and broken shaders. Two
 * tests stand apart from the offscreen frames: one runs the built program and reads its
 * screenshot, the other opens a real window.
 */
#include "engine/core/World.h"
#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Bloom.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/GlPostPass.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstances.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostEffect.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"
#include "render/OffscreenFrame.h"
#include "support/TempContent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

using Rgb = std::array<int, 3>;

// Rounds to the nearest byte, so 0.2 gives 51 and 0.5 gives 128. There is no clamping: a channel
// above 1 gives a number above 255, which no pixel can match.
int byteOf(float channel) { return int(std::lround(channel * 255)); }
Rgb rgbOf(Color c) { return {byteOf(c.r), byteOf(c.g), byteOf(c.b)}; }
// A plain sum of the channels, 0 to 765. Limits in the tests are on this scale, so a margin of 30
// means about 10 per channel.
int brightness(Rgb c) { return c[0] + c[1] + c[2]; }

// Uses EXPECT, not ASSERT, so one wrong colour reports each channel that is off and the test goes
// on. The default tolerance of 3 leaves room for rounding in blending and scaling; pass 0 where
// the bytes must be identical.
void expectNear(Rgb got, Rgb want, const std::string& where, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << where << ", channel " << i;
}

// An offscreen 320 x 180 frame with a uniform sky; helpers place unlit or lit shapes.
class RenderFrame : public ::testing::Test {
protected:
    static constexpr int width = 320, height = 180;
    const Color skyColor{0.2f, 0.4f, 0.9f, 1};

    RenderFrame() {
        system = &rendertest::installOffscreen(world, width, height, skyColor);
        GameObject& eye = world.createObject("Main Camera");
        // The camera keeps its default rotation and looks along +z, so the side of a shape that it
        // sees is the one with the smaller z. For a unit cube at the origin that face lies at z =
        // -0.5, which is why lookups name that depth.
        eye.transform().setPosition({0, 1, -5});
        camera = &eye.addComponent<Camera>();
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so without a context each test
    // fails with this hint instead of reading an empty frame.
    void SetUp() override { ASSERT_TRUE(system->hasContext()) << "needs a display: run under xvfb-run"; }

    // The mesh name doubles as the object's name and the asset key. The material is set as shared:
    // shapes given the same pointer share one material until material() is called on a renderer.
    // The renderer is returned so that a test can turn, move or recolour the shape afterwards.
    MeshRenderer& shape(const std::string& mesh, Vec3 position, Vec3 scale, std::shared_ptr<Material> material) {
        GameObject& object = world.createObject(mesh);
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = world.assets().get<MeshData>(mesh);
        renderer.setSharedMaterial(std::move(material));
        return renderer;
    }
    // Each call makes a new material. To have two shapes share one, keep the pointer and pass it
    // twice.
    static std::shared_ptr<Material> unlit(Color c) { return std::make_shared<Material>(ShaderKind::Unlit, c); }
    static std::shared_ptr<Material> lit(Color c) { return std::make_shared<Material>(ShaderKind::Lit, c); }
    Light& light(LightType type, Vec3 position, Vec3 euler, float intensity = 1) {
        GameObject& object = world.createObject("Light");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(euler);
        auto& lamp = object.addComponent<Light>();
        lamp.type = type;
        lamp.intensity = intensity;
        return lamp;
    }
    // Advances the world by one frame and replaces pixels, frameWidth and frameHeight. The ASSERT
    // leaves only this helper when it fails; the calling test is marked failed but runs on.
    void draw() {
        world.runFrames(1);
        ASSERT_TRUE(system->readFrame(pixels, frameWidth, frameHeight));
    }
    // Pixels counted from the top left, as in the saved image.
    Rgb at(int x, int yFromTop) const {
        // Rows are frameWidth pixels of four bytes, top row first; the alpha byte is left out of
        // the result. In a 320 wide frame at(160, 4) starts at byte (4 * 320 + 160) * 4 = 5760.
        // Nothing checks the bounds, so a frame must have been drawn and the position must lie
        // inside it.
        const uint8_t* p = &pixels[(size_t(yFromTop) * frameWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Screen points count y from the bottom while the buffer counts rows from the top, hence the
    // flip: in a 180 high frame a screen y of 90 is row 89. The point must be in view, and the
    // camera must not have moved since the last draw, or the lookup lands on another part of the
    // picture.
    Rgb atWorld(Vec3 point) const {
        Vec3 screen = camera->worldToScreenPoint(point);
        return at(int(screen.x), frameHeight - 1 - int(screen.y));
    }

    // Declared before the members that point into it or are filled from it, so it is destroyed
    // after them.
    World world;
    RenderSystem* system = nullptr;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
    int frameWidth = 0, frameHeight = 0;
};

TEST_F(RenderFrame, SkyAboveGroundBelowAndUnlitCubesInTheirOwnColours) {
    shape("plane", {0, 0, 0}, {100, 1, 100}, unlit(Color::green()));
    // The cube starts white and is recoloured through material(), so red in the middle of the
    // frame shows that the renderer draws its instance and not the material it was given.
    shape("cube", {0, 1, 0}, {1, 1, 1}, unlit(Color::white())).material()->setColor(Color::red());
    auto paint = unlit(Color::blue());
    MeshRenderer& left = shape("cube", {-1.6f, 1, 0}, {1, 1, 1}, paint);
    shape("cube", {1.6f, 1, 0}, {1, 1, 1}, paint);
    // Gives the left cube an instance of its own. If this wrote to the shared paint, the right
    // cube would turn yellow too and the blue check below would fail.
    left.material()->setColor(Color::yellow());
    draw();
    ASSERT_EQ(frameWidth, width);
    ASSERT_EQ(frameHeight, height);

    expectNear(at(width / 2, 4), rgbOf(skyColor), "top of the frame");
    expectNear(at(width / 2, height - 4), rgbOf(Color::green()), "bottom of the frame");
    expectNear(at(width / 2, height / 2), rgbOf(Color::red()), "middle");
    Vec3 leftCube = camera->worldToScreenPoint({-1.6f, 1, -0.5f});
    EXPECT_LT(leftCube.x, width / 2) << "-x is drawn on the left";
    expectNear(atWorld({-1.6f, 1, -0.5f}), rgbOf(Color::yellow()), "left cube, its own material instance");
    expectNear(atWorld({1.6f, 1, -0.5f}), rgbOf(Color::blue()), "right cube, the shared material");

    const std::string file = testing::TempDir() + "/render-frame.png";
    ASSERT_TRUE(saveRenderedFrame(world, file));
    int savedWidth = 0, savedHeight = 0;
    std::vector<uint8_t> saved;
    ASSERT_TRUE(readImage(file, savedWidth, savedHeight, saved));
    ASSERT_EQ(savedWidth, width);
    ASSERT_EQ(savedHeight, height);
    // Compared with a tolerance of 0: saving and reading back must not change a byte in the
    // sampled pixels. Rows near the top, middle and bottom differ in colour, so a picture saved
    // upside down fails as well.
    for (int y : {4, height / 2, height - 4}) {
        const uint8_t* p = &saved[(size_t(y) * width + width / 2) * 4];
        expectNear({p[0], p[1], p[2]}, at(width / 2, y), "saved row " + std::to_string(y), 0);
    }
    std::filesystem::remove(file);
}

// The sky's bands are worked out ahead: a change to its colours must show in the next frame.
TEST_F(RenderFrame, TheSkyShowsItsMaterialsNewColours) {
    // This first frame matters: it has the bands worked out with the old colours, so the second
    // draw can show whether they are renewed.
    draw();
    expectNear(at(width / 2, 4), rgbOf(skyColor), "before");
    auto sky = std::dynamic_pointer_cast<Material>(world.sky());
    const Color dusk{0.8f, 0.3f, 0.1f, 1};
    // With the three bands set to one colour, the sampled pixel must be that colour wherever it
    // falls in the blend between them.
    for (const char* band : {"_TopColor", "_HorizonColor", "_GroundColor"}) sky->setColor(band, dusk);
    draw();
    expectNear(at(width / 2, 4), rgbOf(dusk), "after");
}

// The sky is a dome in two parts, above and below a ring just under the horizon, each with its
// program: with no ground in the way the lower part shows the ground band, the upper the sky's.
TEST_F(RenderFrame, TheSkyDomeShowsItsBandsAboveAndBelowTheHorizon) {
    auto sky = std::dynamic_pointer_cast<Material>(world.sky());
    const Color top{0.1f, 0.3f, 0.9f, 1}, horizon{0.9f, 0.9f, 0.9f, 1}, ground{0.5f, 0.3f, 0.1f, 1};
    sky->setColor("_TopColor", top);
    sky->setColor("_HorizonColor", horizon);
    sky->setColor("_GroundColor", ground);
    // The sun's disc and glow are taken away so that they cannot brighten the sampled pixels.
    sky->setFloat("_SunSize", 0);
    sky->setFloat("_SunGlow", 0);
    camera->transform().setEulerAngles({0, 0, 0});
    draw();
    expectNear(at(width / 2, height - 2), rgbOf(ground), "bottom: half a right angle under the horizon");
    // Near the top the colour is a blend, so only its direction is tested: red has to fall well
    // below the horizon's 230 or so towards the top colour's 26, while blue stays high.
    const Rgb above = at(width / 2, 2);
    EXPECT_LT(above[0], rgbOf(horizon)[0] - 60) << "top: towards the top colour";
    EXPECT_GT(above[2], above[0] + 60) << "top: blue";
}

// The clouds are drawn ahead over a square that reaches past the view and slide across it as
// they drift, drawn anew when they have drifted past its margin. Frame after frame they must move
// by about as much, across those frames too: a wrong offset shows as a jump.
TEST_F(RenderFrame, CloudsDriftEvenlyFrameAfterFrame) {
    // Works on a copy, so the raised cloud speed does not reach the loaded asset.
    auto sky = std::make_shared<Material>(*world.assets().get<Material>("sky_cloudy"));
    sky->setFloat("_CloudSpeed", 2); // past the margin every few frames
    world.setSky(sky);
    camera->transform().setEulerAngles({-35, 0, 0});
    std::vector<uint8_t> previous;
    std::vector<double> moves;
    for (int frame = 0; frame < 40; ++frame) {
        draw();
        // The first frame has nothing to be compared with, so 40 frames give 39 changes.
        if (!previous.empty()) {
            double change = 0;
            for (size_t i = 0; i < pixels.size(); ++i) change += std::abs(int(pixels[i]) - int(previous[i]));
            // The mean change per byte. Alpha bytes are counted too, which scales the figures of
            // all frames alike and leaves their ratios as they are.
            moves.push_back(change / double(pixels.size()));
        }
        previous = pixels;
    }
    std::vector<double> sorted = moves;
    std::sort(sorted.begin(), sorted.end());
    // With 39 changes this is the twentieth in order. The median is used because a few jumping
    // frames hardly move it, while they would raise a mean and with it the limit they are held to.
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(sorted.front(), 0.0) << "the clouds move every frame";
    EXPECT_LT(sorted.back(), median * 2) << "and never jump: median change " << median << ", largest " << sorted.back();
}

// What a quality level should give for a 320 wide frame: the width the scene is drawn at before
// scaling up, the multisample count, and whether a shadow map and the bloom passes are there at
// all.
struct QualityCase {
    int level;
    int sceneWidth;
    int samples;
    bool shadows;
    bool bloomAllowed;
};

class RenderQuality : public RenderFrame, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(RenderQuality, LevelSetsRenderScaleSamplesShadowsAndEffects) {
    const QualityCase& expected = GetParam();
    // A bright ball on black: bloom shows as light just outside its edge.
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    auto& bloom = camera->gameObject().addComponent<Bloom>();
    bloom.threshold = 0.5f;
    bloom.intensity = 1;
    shape("sphere", {0, 1, 0}, {1, 1, 1}, unlit(Color::white()));
    // The light asks for shadows at every level, so a missing shadow map can only come from the
    // level. The ball is unlit and keeps its white either way.
    light(LightType::Directional, {0, 5, 0}, {60, 0, 0}).shadows = true;
    world.setQualityLevel(expected.level);
    draw();

    const FrameStats& stats = system->lastFrame();
    EXPECT_EQ(stats.sceneWidth, expected.sceneWidth);
    // The height follows the frame's shape in whole numbers: 272 * 180 / 320 = 153, and 160 gives
    // 90.
    EXPECT_EQ(stats.sceneHeight, expected.sceneWidth * height / width);
    EXPECT_EQ(stats.msaaSamples, expected.samples);
    EXPECT_EQ(stats.shadowMapSize > 0, expected.shadows);
    EXPECT_EQ(stats.effectPasses > 0, expected.bloomAllowed);
    // Whatever the scale, the camera image fills the whole frame.
    EXPECT_EQ(frameWidth, width);
    expectNear(at(width / 2, height / 2), {255, 255, 255}, "ball centre", 6);
    // The ball has a radius of 0.5, so this point lies 0.12 outside its edge, on the black
    // background, where light can only come from the glow.
    Rgb besideTheBall = atWorld({0.62f, 1, 0});
    if (expected.bloomAllowed) EXPECT_GT(brightness(besideTheBall), 30) << "glow around the ball";
    else EXPECT_LT(brightness(besideTheBall), 6) << "no glow without bloom";
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderQuality,
                         ::testing::Values(QualityCase{0, 160, 0, false, false}, QualityCase{2, 272, 0, true, false},
                                           QualityCase{5, 320, 0, true, true}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(RenderFrame, ShadowsDarkenTheGroundUnderACasterOnlyWhenQualityAllows) {
    system->environment().ambient = {0.2f, 0.2f, 0.2f, 1};
    shape("plane", {0, 0, 0}, {10, 1, 10}, lit(Color::white()));
    shape("cube", {0, 3, 0}, {2, 0.2f, 2}, lit(Color::white())); // a roof over the origin
    light(LightType::Directional, {0, 10, 0}, {90, 0, 0}).shadows = true;
    // The eye is at height 2, below the roof at 3, so the roof does not hide the ground under it.
    // The sun points straight down, which puts the shadow directly beneath the roof, about 1 to
    // each side of the origin, and leaves x = 3.5 in the open.
    camera->transform().setPosition({0, 2, -8});
    camera->transform().setEulerAngles({12, 0, 0});

    world.setQualityLevel(4);
    draw();
    int shaded = brightness(atWorld({0, 0, 0})), open = brightness(atWorld({3.5f, 0, 0}));
    EXPECT_LT(shaded, open / 2) << "under the roof " << shaded << ", in the open " << open;

    world.setQualityLevel(0);
    draw();
    // Both points now get the same light. The allowance of 12 is on the sum of the channels, so 4
    // for each.
    EXPECT_NEAR(brightness(atWorld({0, 0, 0})), brightness(atWorld({3.5f, 0, 0})), 12) << "no shadow map at level 0";
}

// The shadow map is kept while nothing in it changes; a caster that moves or goes must take its
// shadow with it though the camera and the sun stay still.
TEST_F(RenderFrame, TheShadowFollowsACasterThatMovesOrGoes) {
    system->environment().ambient = {0.2f, 0.2f, 0.2f, 1};
    shape("plane", {0, 0, 0}, {20, 1, 20}, lit(Color::white()));
    MeshRenderer& roof = shape("cube", {0, 3, 0}, {2, 0.2f, 2}, lit(Color::white()));
    light(LightType::Directional, {0, 10, 0}, {90, 0, 0}).shadows = true;
    camera->transform().setPosition({0, 2, -8});
    camera->transform().setEulerAngles({12, 0, 0});
    world.setQualityLevel(3);
    const Vec3 origin{0, 0, 0}, aside{3.5f, 0, 0};
    // Compares with the ground at x = 7, which is clear of the shadow in both places the roof
    // takes: moved to 3.5 it covers about 2.5 to 4.5. It reads the last frame, so call it after
    // draw().
    auto shadedAt = [&](Vec3 point) { return brightness(atWorld(point)) < brightness(atWorld(origin + aside * 2.0f)) / 2; };

    draw();
    // Nothing changes between these two frames, so the second is one that can use the kept shadow
    // map. The checks start from that state.
    draw();
    EXPECT_TRUE(shadedAt(origin));
    EXPECT_FALSE(shadedAt(aside));
    roof.transform().setPosition({aside.x, 3, 0});
    draw();
    EXPECT_FALSE(shadedAt(origin)) << "the shadow left with the roof";
    EXPECT_TRUE(shadedAt(aside)) << "and fell where it went";
    roof.gameObject().setActive(false);
    draw();
    EXPECT_FALSE(shadedAt(aside)) << "no roof, no shadow";
}

// Poses drawn instanced must look as the same shapes drawn one by one, mixed into one batch with
// a plain draw of that mesh, shadows included; poses added later and a move show in the shadows.
TEST_F(RenderFrame, InstancedPosesLookAsSeparateShapesAndTheirShadowsFollowThem) {
    system->environment().ambient = {0.2f, 0.2f, 0.2f, 1};
    shape("plane", {0, 0, 0}, {20, 1, 20}, lit(Color::white()));
    Light& sun = light(LightType::Directional, {0, 10, 0}, {70, 20, 0});
    sun.shadows = true;
    camera->transform().setPosition({0, 7, -7});
    camera->transform().setEulerAngles({40, 0, 0});
    world.setQualityLevel(3);
    auto paint = lit({0.8f, 0.3f, 0.2f, 1});
    // This cube stays active through both pictures; later it is the plain draw that shares mesh
    // and material with the instanced poses.
    shape("cube", {-3, 0.4f, -1}, {0.8f, 0.8f, 0.8f}, paint);

    struct Placed { Vec3 position, euler, scale; };
    const Placed placed[] = {{{-1.8f, 0.6f, 0}, {0, 30, 0}, {1, 1.2f, 1}}, {{0, 3, 0}, {0, 0, 0}, {2, 0.2f, 2}},
                             {{1.8f, 0.5f, 1}, {0, -20, 10}, {0.7f, 1, 0.7f}}};
    std::vector<GameObject*> separate;
    std::vector<Mat4> poses;
    for (const Placed& p : placed) {
        MeshRenderer& one = shape("cube", p.position, p.scale, paint);
        // The rotation has to be set before the matrix is taken below, or the instanced pose would
        // lack it.
        one.transform().setEulerAngles(p.euler);
        separate.push_back(&one.gameObject());
        poses.push_back(one.transform().localToWorld());
    }
    draw();
    draw();
    // A copy, because the next draw overwrites pixels. Both pictures compared are the second of
    // two unchanged frames.
    const std::vector<uint8_t> oneByOne = pixels;

    for (GameObject* object : separate) object->setActive(false);
    // The new object stays at the origin without rotation or scale, so poses taken in world space
    // land where the separate shapes stood. Moving the object later carries the poses along.
    GameObject& wood = world.createObject("Wood");
    auto& instances = wood.addComponent<MeshInstances>();
    instances.material = paint;
    instances.add(world.assets().get<MeshData>("cube"), poses);
    draw();
    draw();
    ASSERT_EQ(pixels.size(), oneByOne.size());
    int differing = 0;
    // Counts bytes that differ by more than 2, so rounding between the two drawing paths is let
    // through but a shifted edge or shadow is not.
    for (size_t i = 0; i < pixels.size(); ++i) differing += std::abs(int(pixels[i]) - int(oneByOne[i])) > 2;
    EXPECT_EQ(differing, 0) << "channels unlike the separate shapes' picture";

    // Where the sun's ray through the roof's middle meets the ground.
    const Vec3 towardsGround = sun.transform().forward();
    // Follows the light from height 3 down to the ground: the length is 3 divided by the fall per
    // unit. At a pitch of 70 degrees the fall is about 0.94, the length about 3.19, and the shadow
    // lands about 1.09 to the side of the roof.
    const Vec3 roofShadow = Vec3(0, 3, 0) + towardsGround * (3 / -towardsGround.y);
    const Vec3 aside{3.5f, 0, 0};
    const int shaded = brightness(atWorld(roofShadow)), sunlit = brightness(atWorld(roofShadow + aside));
    ASSERT_GT(sunlit, shaded + 60) << "the roof's shadow is there";
    // poses[1] is the roof. The translation stands on the left so that it is applied in world
    // units after the pose; on the right, the roof's scale of 2 would stretch the 3.5 to 7.
    instances.add(world.assets().get<MeshData>("cube"), {glm::translate(Mat4(1), aside) * poses[1]});
    draw();
    EXPECT_LT(brightness(atWorld(roofShadow + aside)), sunlit - 60) << "a pose added later casts its shadow";
    // A move of 3 is more than the roof's depth of 2, so the old spot is left entirely clear of
    // its shadow.
    wood.transform().setPosition({0, 0, 3});
    draw();
    EXPECT_GT(brightness(atWorld(roofShadow)), shaded + 60) << "the shadow left with the poses";
}

// Where a ray first meets a box, or a negative distance if it misses.
float rayBox(Vec3 origin, Vec3 direction, Vec3 low, Vec3 high) {
    float near = 0, far = 1e9f;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to a pair of planes never crosses them. It misses if it starts outside
        // them; otherwise this axis sets no limit, and skipping it avoids dividing by nearly zero.
        if (std::abs(direction[axis]) < 1e-6f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) return -1;
            continue;
        }
        float a = (low[axis] - origin[axis]) / direction[axis], b = (high[axis] - origin[axis]) / direction[axis];
        near = std::max(near, std::min(a, b));
        far = std::min(far, std::max(a, b));
    }
    return near <= far ? near : -1;
}

class RenderShadowAcne : public RenderFrame, public ::testing::WithParamInterface<int> {};

// Acne is a surface shadowing itself: dark bands on sunlit ground and on the lit side of a round
// caster. Every point the sun reaches (by a ray test against the box, with a margin for the
// filtered edge) must look as it does with shadows off; points well inside the box's shadow must
// be dark, so shadows cannot pass by being gone.
TEST_P(RenderShadowAcne, SunlitSurfacesDoNotShadowThemselves) {
    system->environment().ambient = {0.2f, 0.2f, 0.2f, 1};
    shape("plane", {0, 0, 0}, {40, 1, 40}, lit(Color::white()));
    const Vec3 boxCentre{-2, 1, 3}, boxHalf{1, 1, 1};
    shape("cube", boxCentre, boxHalf * 2.0f, lit(Color::white()));
    const Vec3 ballCentre{1.5f, 1, 1};
    shape("sphere", ballCentre, {2, 2, 2}, lit(Color::white()));
    // A low sun, where acne is worst.
    Light& sun = light(LightType::Directional, {0, 10, 0}, {22, 35, 0});
    sun.shadows = true;
    camera->transform().setPosition({0, 3.5f, -5});
    camera->transform().setEulerAngles({20, 0, 0});
    world.setQualityLevel(GetParam());
    // Points from a surface towards the sun, against the light's travel. It is unit length, which
    // the distance by cross product further down relies on.
    const Vec3 toSun = -glm::normalize(sun.transform().forward());

    // The same view is drawn first without shadows as the reference. Each pixel is then held to
    // its own unshadowed brightness, so shading by angle needs no allowance.
    sun.shadows = false;
    draw();
    const std::vector<uint8_t> unshadowed = pixels;
    sun.shadows = true;
    draw();
    // Without a map there could be no acne either, and the test would say nothing about it.
    ASSERT_GT(system->lastFrame().shadowMapSize, 0);

    int sunlit = 0, acne = 0, inShadow = 0, darkInShadow = 0;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            // Aims through the pixel's centre and flips the row, since screen y counts from the
            // bottom: row 0 of the image is screen y 179.5.
            const ViewRay ray = camera->screenPointToRay({x + 0.5f, height - 1 - y + 0.5f});
            // The nearest of the ground and the ball, with its normal.
            Vec3 point, normal;
            // Solves for height 0: an eye 3.5 up looking along a ray that falls 0.5 per unit meets
            // the ground at distance 7. Level or rising rays get 1e9, which stands for no hit.
            const float ground = ray.direction.y < -1e-4f ? -ray.origin.y / ray.direction.y : 1e9f;
            const Vec3 toBall = ray.origin - ballCentre;
            // The ray against a ball of radius 1, for a unit direction: b is half the linear term
            // and c the constant of the quadratic, and the smaller root is the near side. With the
            // ball's centre 5 straight ahead, b = -5 and c = 24, so the distance is 5 - 1 = 4.
            const float b = glm::dot(toBall, ray.direction), c = glm::dot(toBall, toBall) - 1;
            const float ball = b * b - c > 0 ? -b - std::sqrt(b * b - c) : 1e9f;
            if (std::min(ground, ball) > 1e8f) continue;
            point = ray.origin + ray.direction * std::min(ground, ball);
            normal = ball < ground ? glm::normalize(point - ballCentre) : Vec3(0, 1, 0);
            // Leaves out rays that meet the box anywhere, so the samples that remain lie on the
            // ground or the ball.
            if (rayBox(ray.origin, ray.direction, boxCentre - boxHalf, boxCentre + boxHalf) >= 0) continue;
            // With the sun 22 degrees up the ground's value is sin 22, about 0.37, so this drops
            // no ground. It removes the parts of the ball that face away from the sun or that it
            // only grazes.
            if (glm::dot(normal, toSun) < 0.25f) continue; // the terminator is dim either way
            // Must stay below the box's half size of 1: the box shrunk by it further down would
            // otherwise turn inside out, and rayBox, which sorts the ends of each axis, would
            // still report hits.
            const float margin = 0.45f; // the filtered edge: a few texels of the coarsest map
            // Where ground meets a caster the filter takes in the caster's texels too: contact shadow.
            const float toBox = glm::length(point - glm::clamp(point, boxCentre - boxHalf, boxCentre + boxHalf));
            // Clamping the point to the box gives the box's nearest point, so toBox is 0 at
            // contact. For the ball the limit is 1.45 from its centre, which on the ground is a
            // circle of radius 1.05 around the point where it rests.
            if (toBox < margin || (ball > ground && glm::length(point - ballCentre) < 1 + margin)) continue;
            // Lifted slightly off the surface so that rounding cannot make the test ray start
            // below it.
            const Vec3 start = point + normal * 0.01f;
            // The casters are grown by the margin, so a sample counts as sunlit only when it is
            // well clear of their shadows. For the ball, the cross product gives how far the line
            // to the sun passes from its centre, and the dot product makes sure the ball lies on
            // the sun's side. A point on the ball is not tested against the ball itself, as its
            // lit side cannot block its own sun.
            const bool blocked = rayBox(start, toSun, boxCentre - boxHalf - margin, boxCentre + boxHalf + margin) >= 0 ||
                                 (ball < ground ? false : glm::length(glm::cross(ballCentre - start, toSun)) < 1 + margin &&
                                                              glm::dot(ballCentre - start, toSun) > 0);
            // The opposite case: the box shrunk by the margin, so a hit means the sample is well
            // within the shadow. Samples that are blocked but not deep fall in the soft edge and
            // are counted nowhere.
            const bool deep = rayBox(start, toSun, boxCentre - boxHalf + margin, boxCentre + boxHalf - margin) >= 0;
            // Inside this loop at and lit are local numbers that hide the fixture's helpers of the
            // same names.
            const size_t at = (size_t(y) * frameWidth + x) * 4;
            const int lit = unshadowed[at] + unshadowed[at + 1] + unshadowed[at + 2];
            const int got = pixels[at] + pixels[at + 1] + pixels[at + 2];
            if (!blocked) {
                ++sunlit;
                // 15 on the summed channels is 5 for each, enough to pass over rounding but not a
                // dark band.
                if (got < lit - 15) ++acne;
            } else if (deep && ball > ground) {
                ++inShadow;
                if (got < lit / 2) ++darkInShadow;
            }
        }
    }
    // The grid has 160 x 90 = 14400 samples. These minimums keep the shares below meaningful: if a
    // change to the view left few samples, the test would fail here instead of passing on almost
    // nothing.
    ASSERT_GT(sunlit, 2000);
    ASSERT_GT(inShadow, 50);
    EXPECT_LT(acne, sunlit / 500) << acne << " of " << sunlit << " sunlit samples darkened";
    EXPECT_GT(darkInShadow, inShadow * 95 / 100) << "the box's shadow is there";
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderShadowAcne, ::testing::Values(2, 3, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(RenderFrame, LampsLightOnlyWhatIsInTheirRange) {
    system->environment().ambient = {0.1f, 0.1f, 0.1f, 1};
    shape("plane", {0, 0, 0}, {10, 1, 10}, lit(Color::white()));
    camera->transform().setPosition({0, 6, -6});
    camera->transform().setEulerAngles({45, 0, 0});
    // The lamp reaches 3. The dark reference point (0.5, 0, 3) is about 3.9 away from it and also
    // far to the side of the spot's cone.
    Light& lamp = light(LightType::Point, {-2, 0.5f, 0}, {0, 0, 0}, 2);
    lamp.range = 3;
    Light& headlight = light(LightType::Spot, {3, 3, 0}, {90, 0, 0}, 2);
    headlight.range = 8;
    headlight.spotAngle = 30;
    draw();
    const int dark = brightness(atWorld({0.5f, 0, 3}));
    // An ambient of 0.1 on white is about 26 per channel, which leaves a little room under 30.
    EXPECT_LT(dark, 3 * 30) << "outside every lamp: ambient only";
    EXPECT_GT(brightness(atWorld({-2, 0, 0})), dark * 3) << "under the point lamp";
    EXPECT_GT(brightness(atWorld({3, 0, 0})), dark * 3) << "inside the spot's cone";
    // The spot hangs 3 above the ground, so a point 2.5 to the side is about 40 degrees off its
    // axis, outside a 30 degree cone whether that is measured from edge to edge or from the axis.
    EXPECT_LT(brightness(atWorld({3, 0, 2.5f})), dark + 10) << "outside the spot's cone";

    lamp.setEnabled(false);
    draw();
    EXPECT_LT(brightness(atWorld({-2, 0, 0})), dark + 10) << "a disabled lamp gives no light";
}

// Shapes no lamp reaches are drawn by a program without the lamps; one of a material's shapes in
// a lamp's range must not change how the others of that material look.
TEST_F(RenderFrame, ALampChangesOnlyTheShapesInItsRange) {
    system->environment().ambient = {0.2f, 0.2f, 0.2f, 1};
    light(LightType::Directional, {0, 10, 0}, {50, 30, 0});
    auto paint = lit({0.8f, 0.2f, 0.2f, 1});
    const Vec3 near{-2, 1, 0}, far{2, 1, 0};
    shape("cube", near, {1, 1, 1}, paint);
    shape("cube", far, {1, 1, 1}, paint);
    Light& lamp = light(LightType::Point, {-2, 1, -1.2f}, {0, 0, 0}, 3);
    // The near cube's front is 0.7 from the lamp. The closest part of the far cube is more than
    // 3.5 away, so it lies wholly outside the range of 2.
    lamp.range = 2;
    const Vec3 nearFront = near - Vec3(0, 0, 0.5f), farFront = far - Vec3(0, 0, 0.5f);
    draw();
    // Both colours are taken before the lamp goes out, as the next draw replaces the picture they
    // are read from.
    const Rgb nearLit = atWorld(nearFront), farWithLamp = atWorld(farFront);
    lamp.setEnabled(false);
    draw();
    EXPECT_GT(brightness(nearLit), brightness(atWorld(nearFront)) + 30) << "the lamp lights the shape beside it";
    expectNear(farWithLamp, atWorld(farFront), "the shape out of its reach", 2);
}

TEST_F(RenderFrame, ColourGradingChangesTheFinishedImage) {
    camera->clearFlags = ClearFlags::SolidColor;
    shape("cube", {0, 1, 0}, {3, 3, 1}, unlit({0.9f, 0.1f, 0.1f, 1}));
    auto& grading = camera->gameObject().addComponent<ColorGrading>();
    // No saturation makes the channels equal whatever the grey comes to, so the test needs no
    // exact brightness.
    grading.saturation = 0;
    draw();
    Rgb grey = at(width / 2, height / 2);
    EXPECT_NEAR(grey[0], grey[1], 3);
    EXPECT_NEAR(grey[1], grey[2], 3);
    grading.setEnabled(false);
    draw();
    expectNear(at(width / 2, height / 2), {230, 26, 26}, "ungraded");
}

// An effect of the test's own, plugged in as any new effect is: the image turned negative.
class Negative : public PostEffect {
public:
    // Allowed at every level, unlike the built-in grading, so at quality 0 a chain still has an
    // effect that runs.
    bool allowedAt(const QualitySettings&) const override { return true; }
    // Defined further down, after the pass it creates, because make_unique needs that class to be
    // complete.
    std::unique_ptr<GlPostPass> createPass() const override;
};

// The drawing side of Negative: build compiles the program from the engine's full-screen vertex
// shader and a fragment shader written here, and drawEffect fills the target with the inverted
// source. A failed load or compile returns false with the reason left to error.
class GlNegativePass : public GlPostPassFor<Negative> {
public:
    bool build(const ShaderSources& shaders, std::string& error) override {
        const auto vertex = shaders.load("screen.vert", error);
        if (!vertex) return false;
        // The version text is joined in front of the body because GLSL requires a version
        // directive to come before other code.
        const std::string fragment = std::string(ShaderSources::desktopVersion) + R"(
precision highp float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
void main() { fragColor = vec4(1.0 - texture(uSource, vUv).rgb, 1.0); }
)";
        if (!program.build("negative", *vertex, fragment, error)) return false;
        // Ties the sampler to texture unit 0, the same unit drawEffect binds the source to. The
        // two numbers have to change together.
        program.setSampler("uSource", 0);
        return true;
    }

protected:
    // Binds the target, draws the source over it once and returns 1 for that single pass;
    // TakenAlong counts on two Negatives adding exactly two. The textures are unbound at the end
    // because reading a texture while drawing into it is undefined in OpenGL, and a later pass may
    // draw into this source.
    int drawEffect(const Negative&, const PostSource& source, const PostTarget& target, const PostContext& context) override {
        target.bind();
        program.use();
        GlScreenPass::bindTexture(0, source.texture);
        context.screen.draw();
        GlScreenPass::unbindTextures();
        return 1;
    }

private:
    GlProgram program;
};

std::unique_ptr<GlPostPass> Negative::createPass() const { return std::make_unique<GlNegativePass>(); }

struct ChainCase {
    const char* name;
    std::vector<char> effects; // 'g' red-tinting grading, 'n' negative, 'o' grading switched off
    int quality;
    Rgb expected;              // of a white frame
};

class RenderEffectChain : public RenderFrame, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RenderEffectChain, EffectsRunInTheOrderTheyWereAddedWhereQualityAllows) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::white();
    for (char effect : GetParam().effects) {
        if (effect == 'n') {
            camera->gameObject().addComponent<Negative>();
            continue;
        }
        auto& grading = camera->gameObject().addComponent<ColorGrading>();
        grading.tint = Color::red();
        // The component is added even when switched off, so the chain has to skip it; leaving it
        // out would not test that.
        grading.setEnabled(effect != 'o');
    }
    world.setQualityLevel(GetParam().quality);
    draw();
    expectNear(at(width / 2, height / 2), GetParam().expected, GetParam().name);
    // The second sample near the corner shows that the effects cover the frame and not just its
    // middle.
    expectNear(at(2, 2), GetParam().expected, std::string(GetParam().name) + ", corner");
}

// Worked from white: red tint gives (255, 0, 0), whose negative is (0, 255, 255). The other way
// round the negative gives black, which a tint leaves black. At quality 0 the grading is dropped
// and only the negative remains, so black again; had it run, the result would be (0, 255, 255).
// Negative, grading, negative ends in white.
INSTANTIATE_TEST_SUITE_P(Cases, RenderEffectChain,
                         ::testing::Values(ChainCase{"GradingOnly", {'g'}, 5, {255, 0, 0}},
                                           ChainCase{"GradingThenNegative", {'g', 'n'}, 5, {0, 255, 255}},
                                           ChainCase{"NegativeThenGrading", {'n', 'g'}, 5, {0, 0, 0}},
                                           ChainCase{"GradingOffByQuality", {'g', 'n'}, 0, {0, 0, 0}},
                                           ChainCase{"GradingDisabled", {'o', 'n'}, 5, {0, 0, 0}},
                                           ChainCase{"ThreeInARow", {'n', 'g', 'n'}, 3, {255, 255, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without effects (quality 0) the scene image reaches the frame unchanged, scaled up; the frame
// read back is opaque even where half-transparent surfaces blended into the scene image.
TEST_F(RenderFrame, AFrameWithoutEffectsReadsBackOpaque) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::white();
    auto glass = unlit({0, 0, 1, 0.5f});
    glass->blend = BlendMode::Transparent;
    shape("cube", {0, 1, 0}, {2, 2, 0.1f}, glass);
    world.setQualityLevel(0);
    draw();
    // Half of the glass's blue over white: red and green are 0 * 0.5 + 1 * 0.5 = 0.5, or 128, and
    // blue stays 255. The glass must blend once; a second layer would bring red and green down to
    // 64.
    expectNear(atWorld({0, 1, -0.05f}), {128, 128, 255}, "white through the half-blue glass");
    // Alpha is the fourth byte of each pixel, hence the start at 3. ASSERT stops at the first bad
    // pixel instead of reporting thousands.
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        ASSERT_EQ(pixels[alpha], 255) << "pixel " << alpha / 4;
}

// A pass that takes the effects after it in the chain along (bloom's combine the grading; edge
// smoothing the grading, the bloom, or both) draws them as one, and looks as they do drawn apart.
struct TakenAlongCase {
    const char* name;
    int quality;
    bool bloom;
    bool negativesBeforeBloom; // else between the bloom and the grading
    int tolerance;             // of a channel
};

class TakenAlong : public RenderFrame, public ::testing::WithParamInterface<TakenAlongCase> {};

TEST_P(TakenAlong, InOnePassLooksAsTheyDoApart) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = {0.1f, 0.15f, 0.3f, 1};
    shape("sphere", {0, 1, 0}, {1.5f, 1.5f, 1.5f}, unlit(Color::white()));
    shape("cube", {1.8f, 0.5f, 0}, {1, 1, 1}, unlit({0.8f, 0.3f, 0.1f, 1})).transform().setEulerAngles({0, 0, 8});
    // Two negatives cancel out; enabled, they stand between the effects otherwise drawn as one.
    auto addNegatives = [&] {
        // Elements of a braced list are evaluated from left to right, so the two are added in this
        // order and side by side in the chain.
        return std::array<Negative*, 2>{&camera->gameObject().addComponent<Negative>(),
                                        &camera->gameObject().addComponent<Negative>()};
    };
    std::array<Negative*, 2> negatives{};
    // Effects run in the order they are added, so where this call stands decides what the
    // negatives separate: here, edge smoothing from the bloom; in the later call, what comes
    // before from the grading.
    if (GetParam().negativesBeforeBloom) negatives = addNegatives();
    if (GetParam().bloom) {
        auto& bloom = camera->gameObject().addComponent<Bloom>();
        bloom.threshold = 0.5f;
        bloom.intensity = 1;
    }
    if (!GetParam().negativesBeforeBloom) negatives = addNegatives();
    auto& grading = camera->gameObject().addComponent<ColorGrading>();
    // The grading uses many of its controls at once, so one that is missing or applied in another
    // order in a combined program shows up as a difference.
    grading.exposure = 0.3f;
    grading.contrast = 1.3f;
    grading.saturation = 0.7f;
    grading.gamma = 1.2f;
    grading.lift = {0.05f, 0.02f, 0, 1};
    grading.gain = {1.1f, 1, 0.8f, 1};
    grading.tint = {1, 0.9f, 0.8f, 1};
    world.setQualityLevel(GetParam().quality);

    // The same components are only switched off and on between the two pictures, so the scene and
    // the settings are identical and just the grouping into passes differs.
    for (Negative* negative : negatives) negative->setEnabled(false);
    draw();
    const std::vector<uint8_t> together = pixels;
    const int passesTogether = system->lastFrame().effectPasses;
    for (Negative* negative : negatives) negative->setEnabled(true);
    draw();
    // Three more passes when apart: one for each negative, and one because the effects they
    // separate can no longer be drawn together.
    EXPECT_EQ(passesTogether, system->lastFrame().effectPasses - 3) << "no pass of their own, nor the negatives";

    int worst = 0;
    // Alpha bytes are skipped; only colour is compared.
    for (size_t i = 0; i < pixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(together[i]) - int(pixels[i])));
    EXPECT_LE(worst, GetParam().tolerance) << "the largest difference of a channel";
    if (GetParam().bloom)
        EXPECT_GT(brightness(atWorld({0.85f, 1, 0})), brightness(at(4, 4)) + 30) << "the glow is there, graded";
}

// Apart, the bloom after edge smoothing glows from the smoothed image; together, from the scene
// image as it came: the glow's source differs only along the edges, and is blurred.
INSTANTIATE_TEST_SUITE_P(Cases, TakenAlong,
                         ::testing::Values(TakenAlongCase{"BloomCombine", 3, true, false, 3},
                                           TakenAlongCase{"EdgeSmoothing", 5, false, false, 3},
                                           TakenAlongCase{"EdgeSmoothingAndBloom", 5, true, false, 3},
                                           TakenAlongCase{"EdgeSmoothingThenBloom", 5, true, true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a mid grey, bloom (threshold 0.3, full intensity) lifts 0.5 to 0.7 and the grading halves
// (a stop down): bloom then grading gives 0.35, grading then bloom 0.25, under the threshold, so
// no glow. `effects` in the camera's order: 'b' bloom, 'g' grading, capitals switched off.
void addGreyEffects(GameObject& camera, const std::string& effects) {
    // Adding order is running order, so the string reads as the chain. A component for a capital
    // letter is still added, but disabled.
    for (char effect : effects) {
        if (std::tolower(effect) == 'b') {
            auto& bloom = camera.addComponent<Bloom>();
            // The frame is one flat grey, so blurring the glow changes nothing and each pixel
            // gains the same amount: (0.5 - 0.3) * 1 = 0.2.
            bloom.threshold = 0.3f;
            bloom.intensity = 1;
            bloom.setEnabled(effect == 'b');
        } else {
            auto& grading = camera.addComponent<ColorGrading>();
            grading.exposure = -1;
            grading.setEnabled(effect == 'g');
        }
    }
}
const Color midGrey{0.5f, 0.5f, 0.5f, 1};

struct OrderCase {
    const char* name;
    const char* effects;
    int quality;
    int expected; // grey level of the frame
};

class BloomAndGrading : public RenderFrame, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(BloomAndGrading, ApplyInTheCamerasOrderWhicheverPassDrawsThem) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = midGrey;
    addGreyEffects(camera->gameObject(), GetParam().effects);
    world.setQualityLevel(GetParam().quality);
    draw();
    const int grey = GetParam().expected;
    expectNear(at(width / 2, height / 2), {grey, grey, grey}, GetParam().name);
}

// In bytes: 0.35 is 89, 0.25 is 64 and 0.7 is 179. 64 also stands for grading alone, so those
// cases show either that bloom was absent or that it came after the grading and found nothing
// above its threshold. At level 1 the grading still runs but bloom does not.
INSTANTIATE_TEST_SUITE_P(Cases, BloomAndGrading,
                         ::testing::Values(OrderCase{"BloomThenGrading", "bg", 5, 89}, OrderCase{"GradingThenBloom", "gb", 5, 64},
                                           OrderCase{"BloomThenGradingUnsmoothed", "bg", 3, 89},
                                           OrderCase{"GradingThenBloomUnsmoothed", "gb", 3, 64},
                                           OrderCase{"BloomSwitchedOff", "Bg", 5, 64}, OrderCase{"GradingSwitchedOff", "bG", 5, 179},
                                           OrderCase{"BloomOffByQuality", "bg", 1, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that does not build leaves what it would have drawn to the passes of their own: a
// broken all-in-one program, smoothing and bloom with grading apart; a broken bloom, the rest.
struct BrokenShaderCase {
    const char* name;
    const char* file; // written over with what does not compile; none where empty
    int expected;     // grey level of the frame, as BloomAndGrading
    int passes;
};

// Not based on RenderFrame, because the world here has to be built on a content folder whose
// shaders were changed beforehand.
class BrokenShader : public ::testing::TestWithParam<BrokenShaderCase> {};

TEST_P(BrokenShader, LeavesTheOtherEffectsWorking) {
    // Declared before the world so that it is destroyed after it.
    testsupport::TempContent content;
    // Without options, copy takes the files directly in the folder but not those in subfolders.
    // Working on a copy keeps the real shaders untouched.
    std::filesystem::copy(std::filesystem::path(HAULROAD_CONTENT_DIR) / "shaders", content.dir() + "/shaders");
    if (*GetParam().file) content.write(std::string("shaders/") + GetParam().file, "void main() { not a shader }\n");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    RenderSystem& system = rendertest::installOffscreen(world, 64, 36);
    ASSERT_TRUE(system.hasContext()) << "needs a display: run under xvfb-run";
    auto& camera = world.createObject("Main Camera").addComponent<Camera>();
    camera.clearFlags = ClearFlags::SolidColor;
    camera.backgroundColor = midGrey;
    addGreyEffects(camera.gameObject(), "bg");
    world.setQualityLevel(5);
    world.runFrames(1);

    std::vector<uint8_t> pixels;
    int frameWidth = 0, frameHeight = 0;
    ASSERT_TRUE(system.readFrame(pixels, frameWidth, frameHeight));
    // The middle of the 64 x 36 frame, row 18 and column 32, starts at byte (18 * 64 + 32) * 4 =
    // 4736.
    const uint8_t* middle = &pixels[(size_t(frameHeight / 2) * frameWidth + frameWidth / 2) * 4];
    const int grey = GetParam().expected;
    expectNear({middle[0], middle[1], middle[2]}, {grey, grey, grey}, GetParam().name);
    EXPECT_EQ(system.lastFrame().effectPasses, GetParam().passes);
}

// The pass count shows which path was taken where the grey cannot: with the combined program
// broken the result is still 89, but in 5 passes instead of 4. Without the bright pass there is no
// bloom, so the grading alone gives 64, drawn in a single pass.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenShader,
                         ::testing::Values(BrokenShaderCase{"None", "", 89, 4},
                                           BrokenShaderCase{"AllInOne", "edge_smoothing_bloom_graded.frag", 89, 5},
                                           BrokenShaderCase{"BrightPass", "bright_pass.frag", 64, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A white square on black, unlit: its slanted edges are stair steps, its straight ones are not.
TEST_F(RenderFrame, EdgeSmoothingSoftensStairStepsOnlyAndOnlyWhereQualityAsksForIt) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    shape("cube", {-1.6f, 1, 0}, {2, 2, 0.1f}, unlit(Color::white()));
    shape("cube", {1.6f, 1, 0}, {2, 2, 0.1f}, unlit(Color::white())).transform().setEulerAngles({0, 0, 8});
    // Counts pixels that are neither nearly black nor nearly white, in the right half only, where
    // the turned square is. The left square has its own check below.
    auto midTones = [&] {
        int count = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = width / 2; x < frameWidth; ++x)
                if (const int b = brightness(at(x, y)); b > 3 * 25 && b < 3 * 230) ++count;
        return count;
    };
    world.setQualityLevel(3);
    draw();
    EXPECT_LT(midTones(), 10) << "without smoothing every pixel is the square's or the background's";

    world.setQualityLevel(5);
    draw();
    // With no multisampling, the in-between shades can only come from the smoothing effect.
    EXPECT_EQ(system->lastFrame().msaaSamples, 0);
    EXPECT_GT(midTones(), 150) << "the turned square's edges, about 250 pixels, take in-between shades";
    expectNear(atWorld({1.6f, 1, -0.05f}), {255, 255, 255}, "inside the square", 0);
    expectNear(at(width / 2, 4), {0, 0, 0}, "the background", 0);
    // The middle third of the straight square's top edge, far from its corners: the rows either
    // side keep within a tenth of their own colour.
    const Vec3 topLeft = camera->worldToScreenPoint({-1.93f, 2, -0.05f}), topRight = camera->worldToScreenPoint({-1.27f, 2, -0.05f});
    // Turns the edge's screen height into an image row. The loops then cover that row and two on
    // either side, so the exact row the edge falls on does not matter.
    const int edgeRow = frameHeight - 1 - int(topLeft.y);
    for (int x = int(topLeft.x); x <= int(topRight.x); ++x)
        for (int y = edgeRow - 2; y <= edgeRow + 2; ++y) {
            const int b = brightness(at(x, y));
            EXPECT_TRUE(b < 3 * 23 || b > 3 * 232) << "a straight edge is not blurred: " << b << " at " << x << ", " << y;
        }
}

TEST_F(RenderFrame, AnEffectOnACameraStaysInsideItsViewport) {
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::white();
    GameObject& insetObject = world.createObject("Inset");
    Camera& inset = insetObject.addComponent<Camera>();
    inset.depth = 1;
    inset.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
    inset.clearFlags = ClearFlags::SolidColor;
    inset.backgroundColor = Color::white();
    // Both cameras clear to white, so black can appear only where this effect ran.
    insetObject.addComponent<Negative>();
    draw();
    expectNear(at(width - 10, 10), {0, 0, 0}, "top right: the inset, negative");
    expectNear(at(10, height - 10), {255, 255, 255}, "bottom left: the main camera, untouched");
    // The inset starts at column 160 and covers the top 90 rows. This sample at (157, 87) is level
    // with it but three columns to its left, where an effect that spilled over the edge would
    // show.
    expectNear(at(width / 2 - 3, height / 2 - 3), {255, 255, 255}, "just outside the inset");
}

TEST_F(RenderFrame, PassTimesAreKeptOnlyWhileTimingIsOn) {
    shape("plane", {0, 0, 0}, {10, 1, 10}, lit(Color::white()));
    shape("cube", {0, 1, 0}, {1, 1, 1}, lit(Color::white()));
    light(LightType::Directional, {0, 5, 0}, {50, 30, 0}).shadows = true;
    camera->gameObject().addComponent<Bloom>();
    world.setQualityLevel(5);
    draw();
    const PassTimes off = system->passTimes();
    // One sum is enough to check them together, as times do not go below zero.
    EXPECT_EQ(off.shadow + off.opaque + off.sky + off.transparent + off.effects + off.ui, 0.0);

    system->setPassTiming(true);
    draw();
    const PassTimes on = system->passTimes();
    // The transparent time is left out, since the scene has no transparent shape.
    EXPECT_GT(on.shadow, 0.0);
    EXPECT_GT(on.opaque, 0.0);
    EXPECT_GT(on.sky, 0.0);
    EXPECT_GT(on.effects, 0.0);
    EXPECT_GT(on.ui, 0.0);
    system->setPassTiming(false);
}

TEST_F(RenderFrame, CamerasDrawInDepthOrderIntoTheirViewports) {
    GameObject& mirrorObject = world.createObject("Mirror");
    Camera& mirror = mirrorObject.addComponent<Camera>();
    mirror.depth = 1;
    mirror.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
    mirror.clearFlags = ClearFlags::SolidColor;
    mirror.backgroundColor = {1, 0, 1, 1};
    // The overlay keeps what is under it and adds a cube only it can see.
    GameObject& overlayObject = world.createObject("Overlay");
    overlayObject.transform().setPosition({100, 0, -5});
    Camera& overlay = overlayObject.addComponent<Camera>();
    overlay.depth = 2;
    // Clearing depth alone keeps the colours already drawn, while the overlay's cube cannot be
    // hidden by depths the earlier cameras left behind.
    overlay.clearFlags = ClearFlags::Depth;
    shape("cube", {100, 0, 0}, {1, 1, 1}, unlit(Color::red()));
    // Drawn first despite being added last: the lowest depth.
    camera->depth = -1;
    draw();
    EXPECT_EQ(system->lastFrame().camerasDrawn, 3);
    expectNear(at(width - 10, 10), {255, 0, 255}, "top right: the mirror's viewport");
    expectNear(at(10, height - 10), rgbOf(skyColor), "bottom left: the main camera");
    // The overlay stands 100 to the side, facing the cube there, so its cube lands in the middle
    // of the frame although the main camera cannot see it.
    expectNear(at(width / 2, height / 2), rgbOf(Color::red()), "middle: the overlay's cube");
}

TEST_F(RenderFrame, TerrainAndParticlesDraw) {
    auto field = std::make_shared<Heightfield>();
    // A flat field, 64 by 64 with no height, in 33 samples a side and so 2 apart. Placed at (-32,
    // 0, -20), it reaches under the camera and fills the lower part of the view.
    field->resize(33, {64, 0, 64});
    GameObject& ground = world.createObject("Terrain");
    ground.transform().setPosition({-32, 0, -20});
    auto& terrain = ground.addComponent<Terrain>();
    terrain.heightfield = field;
    terrain.material = unlit(Color::white());
    terrain.colorHeights = {0};
    // A single colour stop on a white material, so the ground shows just this colour: 0.3, 0.6 and
    // 0.2 are 77, 153 and 51.
    terrain.heightColors = {{0.3f, 0.6f, 0.2f, 1}};
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::black();

    GameObject& puff = world.createObject("Puff");
    puff.transform().setPosition({0, 2, 0});
    auto& particles = puff.addComponent<ParticleSystem>();
    // With no emission, Emit(1) gives exactly one sprite, and with no speed it stays on the point
    // that is sampled.
    particles.emitting = false;
    particles.speed = 0;
    particles.size = particles.endSize = 1.5f;
    particles.lifetime = 10;
    particles.color = particles.endColor = Color::white();
    particles.additive = true;
    particles.Emit(1);
    draw();
    expectNear(at(width / 2, height - 5), {77, 153, 51}, "terrain below");
    expectNear(atWorld({0, 2, 0}), {255, 255, 255}, "a sprite's centre", 8);
    // The sprite reaches 0.75 from its centre along each axis. This point is just inside the
    // corner of that square but about 1.05 from the centre, so it must stay dark if the sprite is
    // round.
    EXPECT_LT(brightness(atWorld({0.74f, 2.74f, 0})), 30) << "a round sprite fades before its corners";
}

// One sprite straight ahead of the camera on black: what its centre pixel shows with the camera
// fade, a texture and the scene's fog.
TEST_F(RenderFrame, ParticlesFadeNearTheCameraTakeTheirTextureAndTheFog) {
    struct Case {
        const char* what;
        float depth;
        float fadeNear, fadeFar;
        bool additive, redTexture, fog;
        Rgb centre;
    };
    // The fade runs from 0 at fadeNear to 1 at fadeFar: at depth 4.5 it is (4.5 - 3) / (6 - 3) =
    // 0.5, so white on black gives 128. Both at 0 means no fade. The fog from 0 to 20 is half
    // strength at depth 10, and half white with half blue is (128, 128, 255).
    const Case cases[] = {
        {"past the fade: full strength", 9, 3, 6, true, false, false, {255, 255, 255}},
        {"half way through the fade", 4.5f, 3, 6, true, false, false, {128, 128, 128}},
        {"nearer than the fade: not drawn", 2, 3, 6, true, false, false, {0, 0, 0}},
        {"no fade: drawn near the eye", 2, 0, 0, true, false, false, {255, 255, 255}},
        {"a texture colours the sprite", 9, 0, 0, true, true, false, {255, 0, 0}},
        {"half way into linear fog: half the fog's blue", 10, 0, 0, false, false, true, {128, 128, 255}},
    };
    camera->clearFlags = ClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    auto red = std::make_shared<Texture>();
    red->resize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) red->setPixel(x, y, 255, 0, 0);
    // A reference into the scene's settings, so switching enabled inside the loop acts on the next
    // frame.
    FogSettings& fog = system->environment().fog;
    fog.mode = FogMode::Linear;
    fog.start = 0;
    fog.end = 20;
    fog.color = Color::blue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fog.enabled = c.fog;
        GameObject& puff = world.createObject("Puff");
        // The camera looks straight along +z, so adding the depth to z puts the sprite in the
        // middle of the frame at that distance.
        const Vec3 centre = camera->transform().position() + Vec3(0, 0, c.depth);
        puff.transform().setPosition(centre);
        auto& particles = puff.addComponent<ParticleSystem>();
        particles.emitting = false;
        particles.speed = 0;
        particles.size = particles.endSize = c.depth * 0.2f; // the same size on screen at every depth
        particles.lifetime = 10;
        particles.color = particles.endColor = Color::white();
        particles.additive = c.additive;
        particles.cameraFadeNear = c.fadeNear;
        particles.cameraFadeFar = c.fadeFar;
        if (c.redTexture) {
            particles.material = std::make_shared<Material>(ShaderKind::Unlit);
            particles.material->texture = red;
        }
        particles.Emit(1);
        draw();
        expectNear(at(width / 2, height / 2), c.centre, "the sprite's centre", 10);
        world.destroy(puff);
        world.runFrames(1); // gone before the next case draws
    }
}

TEST_F(RenderFrame, ScreenSizeChangesTheFrameSize) {
    draw();
    EXPECT_EQ(frameWidth, width);
    world.setResolution(200, 100, false);
    draw();
    EXPECT_EQ(frameWidth, 200);
    EXPECT_EQ(frameHeight, 100);
    EXPECT_EQ(system->drawableWidth(), 200);
    // The last column of the top row exists only at the new size, and it must be filled with sky
    // like the rest.
    expectNear(at(199, 0), rgbOf(skyColor), "corner of the new frame");
}

TEST(RenderProgram, ScreenshotFlagWritesTheDemoScene) {
    const std::string file = testing::TempDir() + "/render-demo.png";
    const std::string prefs = testing::TempDir() + "/render-demo-prefs.sqlite";
    // A picture left by an earlier run would otherwise pass the checks even if the program wrote
    // nothing.
    std::filesystem::remove(file);
    // The scene's name is quoted because it contains a space. Separate preferences keep the run
    // away from the player's own, and the program's output is thrown away, so a failure shows only
    // the command.
    const std::string command = std::string(HAULROAD_BINARY) + " --scene \"Render Demo\" --frames 3 --screenshot " + file +
                                " --prefs " + prefs + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int w = 0, h = 0;
    std::vector<uint8_t> image;
    ASSERT_TRUE(readImage(file, w, h, image));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    auto pixel = [&](int x, int y) { return Rgb{image[(size_t(y) * w + x) * 4], image[(size_t(y) * w + x) * 4 + 1], image[(size_t(y) * w + x) * 4 + 2]}; };
    // Only the balance between channels is tested, ten rows in from the top and the bottom, so the
    // demo scene's exact shades may change without breaking this.
    Rgb top = pixel(w / 2, 10), bottom = pixel(w / 2, h - 10);
    EXPECT_GT(top[2], top[0] + 40) << "blue sky at the top";
    EXPECT_GT(bottom[1], bottom[0] + 30) << "green ground at the bottom";
    EXPECT_GT(bottom[1], bottom[2] + 30);
    std::filesystem::remove(file);
    std::filesystem::remove(prefs);
}

} // namespace

// The player's --windowed wins over a scene that asks for full screen (the main menu does).
TEST(RenderWindow, AWindowedRunStaysWindowedWhenTheGameAsksForFullScreen) {
    World world;
    EngineConfig config;
    // A real window is needed here, since the test asks SDL about its state.
    config.headless = false;
    config.windowed = true;
    registerRenderComponents(world.registry());
    installRendering(world, config);
    auto* system = world.system<RenderSystem>();
    ASSERT_TRUE(system && system->hasContext()) << "needs a display: run under xvfb-run";
    // The last argument asks for full screen. The size in the same call must still be honoured,
    // which the checks at the end confirm.
    world.setResolution(640, 360, true);
    world.runFrames(2);
    Uint32 flags = SDL_GetWindowFlags(system->window());
    // This SDL constant also contains the plain full-screen bit, so a result of 0 rules out both
    // kinds of full screen.
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(system->window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}
