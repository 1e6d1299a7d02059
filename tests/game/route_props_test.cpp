// The route props and hazards as components: the gate and fence family, the rain switches, the
// level-ending zones, the circling and switched-on scenery.
#include "engine/EngineSetup.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/RenderSystem.h"
#include "game/GameSetup.h"
#include "game/ads/AdManager1.h"
#include "game/route/changecontrol.h"
#include "game/route/props/GateOpener.h"
#include "game/route/props/LevelEndZone.h"
#include "game/route/props/Lightning.h"
#include "game/route/props/RainSwitch.h"
#include "game/route/props/SceneMotion.h"
#include "platform/car/CarController.h"
#include "support/RecordingAdverts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace engine;

namespace {

// A world with the component classes registered but no scene loaded. The tests call the trigger
// callbacks themselves with colliders from `body`, so no driving or collision is needed.
class PropsWorld {
public:
    // The order matters: classes are registered before `add` can find them by name, and the
    // recording adverts are in place before the advert manager's first frame. That frame has zero
    // length, so it starts things without moving time on.
    PropsWorld() : world_(WorldOptions{}) {
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
        adverts_ = &testsupport::RecordingAdvertSdk::installIn(world_);
        world_.createObject("Adverts").addComponent<game::AdManager1>();
        world_.frame(0);
    }
    World& world() { return world_; }
    testsupport::RecordingAdvertSdk& adverts() { return *adverts_; }
    // A collider on an object of that tag, as the physics hands it to a trigger.
    Collider& body(const std::string& tag) {
        // Each call makes a new object. A test in which the same body leaves and comes back has to
        // keep the reference.
        GameObject& object = world_.createObject(tag + " body");
        object.tag = tag;
        return object.addComponent<BoxCollider>();
    }
    // A registered component made as scene data makes it.
    template <class T>
    T& add(GameObject& object, const std::string& className) {
        // The class is chosen by its registered name and not by `T`, since one C++ type stands
        // behind many names: `GateOpener` is made as "fence5" or as "opengate". The component is
        // prepared with its class info before it is attached.
        const ClassInfo* info = world_.registry().find(className);
        EXPECT_NE(info, nullptr) << className;
        auto component = std::dynamic_pointer_cast<T>(info->create());
        component->prepare(info, true);
        object.attach(component);
        return *component;
    }
    // A gate with an animation controller that knows "open".
    GameObject& gate(const std::string& name) {
        GameObject& gate = world_.createObject(name);
        auto& anim = gate.addComponent<Animator>();
        // Parameters and states are filled in before `awake` is called, so it runs with "open"
        // already known. The gate has no moving parts; tests read the parameter and not a swing.
        anim.parameters = {{"open", ParameterType::Bool, 0}};
        anim.states = {{"Closed", "", 1}};
        anim.awake();
        return gate;
    }

private:
    World world_;
    testsupport::RecordingAdvertSdk* adverts_ = nullptr;
};

TEST(RouteGateFamily, EighteenClassesEachWithItsOwnGateFieldOverOneImplementation) {
    PropsWorld props;
    size_t count = 0;
    // The table comes back as a pointer to its first row, with its length written into `count`.
    const game::GateClassNames* names = game::gateClassNames(count);
    ASSERT_EQ(count, 18u);
    const std::set<std::string> expected = {"fence2", "fence3", "fence4", "fence5", "fence6", "fence7", "fence8", "fence9", "fence10open",
                                            "fence11", "fence12", "gate", "gate1", "gate3", "gate5", "gate7", "gate9", "opengate"};
    std::set<std::string> seen;
    for (size_t i = 0; i < count; ++i) {
        const ClassInfo* info = props.world().registry().find(names[i].className);
        ASSERT_NE(info, nullptr) << names[i].className;
        seen.insert(info->name);
        EXPECT_NE(info->field(names[i].gateField), nullptr) << names[i].className;
        EXPECT_NE(info->field(names[i].animField), nullptr) << names[i].className;
        // One gate makes two fields, the gate and its animator; a second gate doubles that to
        // four.
        EXPECT_EQ(info->fields.size(), names[i].secondGateField ? 4u : 2u) << names[i].className;
        EXPECT_TRUE(dynamic_cast<game::GateOpener*>(info->create().get())) << names[i].className;
    }
    // Comparing sets shows a missing or an unexpected name, and a row listed twice as well, since
    // it would leave the set one short.
    EXPECT_EQ(seen, expected);
    // The names the game's data gives them.
    struct Case {
        const char* className;
        const char* gateField;
    };
    // The field's number does not follow from the class name: "gate" holds "gate1", while "gate1"
    // holds "gate12". Scene data sets fields by these names, so they have to match exactly.
    for (const Case& c : {Case{"fence2", "gate2"}, Case{"fence10open", "gate10"}, Case{"gate", "gate1"}, Case{"gate1", "gate12"},
                          Case{"gate9", "gate19"}})
        EXPECT_NE(props.world().registry().find(c.className)->field(c.gateField), nullptr) << c.className;
    const ClassInfo* pair = props.world().registry().find("opengate");
    for (const char* field : {"gate1", "gate2", "anim1", "anim2"}) EXPECT_NE(pair->field(field), nullptr) << field;
}

TEST(RouteGateFamily, OnlyTheBusOpensAndTheGateStaysOpen) {
    struct Case {
        const char* tag;
        bool opens;
    };
    // A new world for each tag, because a gate once opened by the bus would stay open for the
    // cases after it.
    for (const Case& c : {Case{"bus", true}, Case{"luggage", false}, Case{"Player", false}}) {
        PropsWorld props;
        GameObject& gate = props.gate("Gate");
        GameObject& volume = props.world().createObject("Volume");
        auto& fence = props.add<game::GateOpener>(volume, "fence5");
        fence.firstGate = &gate;
        // The animator is looked up from the gate when the component starts, so `firstGate` must
        // be set before this frame.
        props.world().frame(0);
        fence.onTriggerEnter(props.body(c.tag));
        // Half a second of frames, so that an opening that came late for the wrong tag would show
        // too.
        props.world().runFrames(30);
        EXPECT_EQ(gate.getComponent<Animator>()->GetBool("open"), c.opens) << c.tag;
    }
    PropsWorld props;
    GameObject& gate = props.gate("Gate");
    GameObject& volume = props.world().createObject("Volume");
    auto& fence = props.add<game::GateOpener>(volume, "gate");
    fence.firstGate = &gate;
    props.world().frame(0);
    Collider& bus = props.body("bus");
    fence.onTriggerEnter(bus);
    // Leaving must not close the gate, and the second entry must not toggle it back.
    fence.onTriggerExit(bus);
    fence.onTriggerEnter(bus);
    // Ten seconds of frames, long enough to show a closing timer if there were one.
    props.world().runFrames(600);
    EXPECT_TRUE(gate.getComponent<Animator>()->GetBool("open")) << "nothing closes it";
}

TEST(RouteGateFamily, OpengateOpensBothItsGatesOnOneEntry) {
    PropsWorld props;
    GameObject& first = props.gate("First");
    GameObject& second = props.gate("Second");
    GameObject& volume = props.world().createObject("Volume");
    auto& pair = props.add<game::GateOpener>(volume, "opengate");
    pair.firstGate = &first;
    pair.secondGate = &second;
    props.world().frame(0);
    EXPECT_EQ(pair.firstAnim.get(), first.getComponent<Animator>()) << "looked up at start";
    EXPECT_EQ(pair.secondAnim.get(), second.getComponent<Animator>());
    // No frame runs between the entry and the checks: both gates get "open" inside the callback
    // itself.
    pair.onTriggerEnter(props.body("bus"));
    EXPECT_TRUE(first.getComponent<Animator>()->GetBool("open"));
    EXPECT_TRUE(second.getComponent<Animator>()->GetBool("open"));
}

TEST(RouteRain, TheSwitchesTurnTheSameThreeRainObjectsOnAndOff) {
    PropsWorld props;
    std::vector<Ref<GameObject>> rain;
    for (int i = 0; i < 4; ++i) {
        GameObject& effect = props.world().createObject("Rain" + std::to_string(i));
        // The fourth object starts on and the other three off, so a switch that went through the
        // whole list would show in either direction.
        effect.setActive(i == 3);
        rain.push_back(&effect);
    }
    GameObject& onVolume = props.world().createObject("On");
    GameObject& offVolume = props.world().createObject("Off");
    // Both switches are one C++ type; the registered class name decides whether it turns the rain
    // on or off.
    auto& on = props.add<game::RainSwitch>(onVolume, "activraain");
    auto& off = props.add<game::RainSwitch>(offVolume, "falserain");
    on.rain = rain;
    off.rain = rain;
    // Writes one digit for each object in list order: "0001" means that only the fourth is on. It
    // reads the objects anew at each call.
    auto states = [&] {
        std::string out;
        for (auto& r : rain) out += r->activeSelf() ? '1' : '0';
        return out;
    };
    off.onTriggerEnter(props.body("bus"));
    EXPECT_EQ(states(), "0001") << "off before on: the three stay off, the fourth is not theirs";
    on.onTriggerEnter(props.body("luggage"));
    EXPECT_EQ(states(), "0001") << "only the bus switches";
    on.onTriggerEnter(props.body("bus"));
    EXPECT_EQ(states(), "1111");
    off.onTriggerEnter(props.body("bus"));
    EXPECT_EQ(states(), "0001");
}

// A bus in steering-wheel mode with its steering button, and the time-out panel.
struct LevelEndScene {
    // Declared first, so it is built before the pointers below are set and outlives them; they
    // point to objects in its world.
    PropsWorld props;
    GameObject* panel = nullptr;
    GameObject* steer = nullptr;
    platform::CarController* car = nullptr;

    // The panel starts hidden so that showing it can be seen. `player1` is set before the first
    // frame, and the wheel is chosen after it. The last check makes sure that the bus really is on
    // the wheel, or a later test for leaving it would prove nothing.
    LevelEndScene() {
        World& world = props.world();
        GameObject& bus = world.createObject("Bus");
        bus.tag = "bus";
        car = &bus.addComponent<platform::CarController>();
        panel = &world.createObject("TimeUp");
        panel->setActive(false);
        steer = &world.createObject("Steer");
        auto& control = steer->addComponent<game::changecontrol>();
        control.player1 = &bus;
        world.frame(0);
        control.changeControl1(); // the player chose the wheel
        EXPECT_TRUE(car->steeringWheelMode());
    }
};

TEST(RouteLevelEnd, WaterShowsTheTimeOutPanelButTheGameRunsOn) {
    struct Case {
        const char* tag;
        bool ends;
    };
    // The two level-ending zones answer to opposite tags: here luggage does nothing and the bus
    // ends the level. A new scene for each case keeps the advert count at 0 or 1.
    for (const Case& c : {Case{"luggage", false}, Case{"bus", true}}) {
        LevelEndScene scene;
        GameObject& zone = scene.props.world().createObject("Water");
        auto& water = scene.props.add<game::watertrigger>(zone, "watertrigger");
        water.endgame = scene.panel;
        water.onTriggerEnter(scene.props.body(c.tag));
        EXPECT_EQ(scene.panel->activeSelf(), c.ends) << c.tag;
        EXPECT_EQ(scene.props.adverts().fullScreenRequests(), c.ends ? 1 : 0) << c.tag;
        EXPECT_EQ(scene.props.world().time().timeScale(), 1) << c.tag;
        // Water leaves the steering alone in both cases, unlike the gully.
        EXPECT_TRUE(scene.car->steeringWheelMode()) << c.tag;
    }
}

TEST(RouteLevelEnd, LostLuggageStopsTheGameAndTakesTheBusOffTheWheel) {
    struct Case {
        const char* tag;
        bool ends;
    };
    for (const Case& c : {Case{"bus", false}, Case{"luggage", true}}) {
        LevelEndScene scene;
        GameObject& zone = scene.props.world().createObject("Gully");
        auto& death = scene.props.add<game::DeathController>(zone, "DeathController");
        death.endgame = scene.panel;
        // The body that enters is luggage, with no car on it, so the zone reaches the bus through
        // this steering button and its `player1`.
        death.Steer = scene.steer;
        death.onTriggerEnter(scene.props.body(c.tag));
        EXPECT_EQ(scene.panel->activeSelf(), c.ends) << c.tag;
        EXPECT_EQ(scene.props.adverts().fullScreenRequests(), c.ends ? 1 : 0) << c.tag;
        // With the right tag four things change together: the panel shows, one full-screen advert
        // is requested, time stops and the wheel mode ends. With the wrong tag none of them does.
        EXPECT_EQ(scene.props.world().time().timeScale(), c.ends ? 0 : 1) << c.tag;
        EXPECT_EQ(scene.car->steeringWheelMode(), !c.ends) << c.tag;
    }
}

TEST(RouteScenery, RotatearoundCirclesItsCentreAtTwentyDegreesASecondOfGameTime) {
    PropsWorld props;
    World& world = props.world();
    GameObject& centre = world.createObject("Tower");
    centre.transform().setPosition({10, 0, 10});
    GameObject& bird = world.createObject("Bird");
    bird.transform().setPosition({20, 5, 10});
    bird.addComponent<game::rotatearound>().cube1 = &centre;
    // 90 frames of 1/60 s make 1.5 s, and 20 degrees a second over that is 30.
    world.runFrames(90, 1.0f / 60); // 1.5 s: 30 degrees
    const Vec3 at = bird.transform().position();
    // The distance from the centre must still be the 10 it began with, so the many small steps may
    // not let the circle grow or shrink.
    EXPECT_NEAR(glm::length(Vec2(at.x - 10, at.z - 10)), 10, 1e-3f);
    EXPECT_NEAR(at.y, 5, 1e-4f);
    // Positive yaw turns +x towards -z (clockwise from above, +z towards +x).
    EXPECT_NEAR(at.x, 10 + 10 * std::cos(glm::radians(30.0f)), 0.05f);
    // Starting at x 20, z 10, the bird should come to about x 18.66, z 5.
    EXPECT_NEAR(at.z, 10 - 10 * std::sin(glm::radians(30.0f)), 0.05f);
    EXPECT_NEAR(bird.transform().eulerAngles().y, 30, 0.1f) << "it turns as it goes round";
    world.time().setTimeScale(0);
    world.runFrames(60);
    EXPECT_NEAR(bird.transform().position().x, at.x, 1e-4f) << "still while the game is paused";
}

TEST(RouteScenery, EnableobjectsSwitchesItsObjectOnAtStart) {
    PropsWorld props;
    GameObject& lamp = props.world().createObject("Lamp");
    lamp.setActive(false);
    GameObject& sign = props.world().createObject("Sign");
    // Set before the first frame, because the object is switched on when the component starts. The
    // lamp staying off until then shows that attaching alone does nothing.
    props.add<game::enableobjects>(sign, "enableobjects").G1 = &lamp;
    EXPECT_FALSE(lamp.activeSelf());
    props.world().frame(0);
    EXPECT_TRUE(lamp.activeSelf());
}

TEST(RouteRain, LightningFlashesNowAndThenOnGameTimeAndPutsTheLightBack) {
    World world{WorldOptions{}};
    registerEngineComponents(world.registry());
    installEngineSystems(world, EngineConfig{});
    Environment& environment = world.system<RenderSystem>()->environment();
    const Color dark = environment.ambient;
    GameObject& sky = world.createObject("RainSky");
    // The intervals are set while the object is off, so the lightning begins its first wait with
    // the test's values and not its defaults.
    sky.setActive(false); // the rain starts later
    auto& lightning = sky.addComponent<game::Lightning>();
    lightning.minInterval = 1;
    lightning.maxInterval = 2;
    lightning.flashSeconds = 0.2f;
    sky.setActive(true);

    int flashes = 0, litFrames = 0;
    bool wasLit = false;
    for (int frame = 0; frame < 600; ++frame) { // 10 s
        world.frame(1.0f / 60);
        // An exact comparison works because a flash sets the ambient light to this very value. The
        // next check holds each frame to one of two levels, lit or dark, with no fading between.
        const bool lit = environment.ambient.r == lightning.flashAmbient.r;
        EXPECT_TRUE(lit || environment.ambient.r == dark.r) << "frame " << frame;
        // Counts only the frame on which the light comes on, so a flash of twelve frames is still
        // one flash.
        flashes += lit && !wasLit;
        litFrames += lit;
        wasLit = lit;
    }
    // Without this, a flash cut off at the end would count whole in `flashes` but only partly in
    // `litFrames`, pulling the average down.
    while (lightning.flashing()) { // a flash the 10 s cut short runs its course
        world.frame(1.0f / 60);
        litFrames += environment.ambient.r == lightning.flashAmbient.r;
    }
    EXPECT_GE(flashes, 4);
    // The longest wait and a flash take 2.2 s, so four fit into 10 s; with waits of at least 1 s
    // there can't be more than ten.
    EXPECT_LE(flashes, 10);
    // At 60 frames a second 0.2 s is 12 frames, and rounding may add one; the range lets both
    // through.
    EXPECT_NEAR(float(litFrames) / float(flashes), 12.5f, 1.0f) << "each flash lasts its 0.2 s";

    world.time().setTimeScale(0);
    // Unpaused, as many frames gave at least four flashes, so the silence here comes from the
    // stopped time.
    for (int frame = 0; frame < 600; ++frame) {
        world.frame(1.0f / 60);
        if (!lightning.flashing()) EXPECT_EQ(environment.ambient.r, dark.r) << "no new flash while paused";
    }
    world.time().setTimeScale(1);
    while (!lightning.flashing()) world.frame(1.0f / 60);
    // Switched off just as a flash begins. No frame runs before the check, so the light must be
    // put back during the switching off itself.
    sky.setActive(false);
    EXPECT_EQ(environment.ambient.r, dark.r) << "the rain stopping mid-flash puts the light back";
}

// Each flash's thunder follows it after its delay; none comes once the rain has stopped.
TEST(RouteRain, ThunderFollowsEachFlashAndStopsWithTheRain) {
    World world{WorldOptions{}};
    registerEngineComponents(world.registry());
    installEngineSystems(world, EngineConfig{});
    AudioDevice& device = world.system<AudioSystem>()->device();
    auto clip = std::make_shared<AudioClip>();
    clip->pcm.samples.assign(11025, 800); // half a second
    GameObject& sky = world.createObject("RainSky");
    sky.setActive(false);
    auto& lightning = sky.addComponent<game::Lightning>();
    lightning.minInterval = 1;
    lightning.maxInterval = 2;
    // The clip and its delays are set while the object is off, for the same reason as the
    // intervals.
    lightning.thunder = clip;
    lightning.minThunderDelay = 0.3f;
    lightning.maxThunderDelay = 0.6f;
    sky.setActive(true);

    auto thunders = [&] {
        int count = 0;
        // The first test keeps sounds without a clip from counting should this clip still have no
        // id. The whole list is counted again at each call, so the number only grows while the
        // list is kept.
        for (const auto& sound : device.playedSounds()) count += sound.clip != AudioDevice::noClip && sound.clip == clip->id;
        return count;
    };
    int flashes = 0, heard = 0, lastFlashFrame = 0;
    bool wasFlashing = false;
    for (int frame = 0; frame < 600; ++frame) {
        world.frame(1.0f / 60);
        if (lightning.flashing() && !wasFlashing) {
            ++flashes;
            // Each thunder is measured from the latest flash. That pairs them rightly because the
            // longest delay, 0.6 s, is shorter than the shortest wait between flashes, 1 s.
            lastFlashFrame = frame;
        }
        wasFlashing = lightning.flashing();
        if (thunders() > heard) {
            heard = thunders();
            const float after = float(frame - lastFlashFrame) / 60;
            // One frame of slack on either side, since flash and thunder are both seen only at
            // frame ends: about 17 to 37 frames pass.
            EXPECT_GE(after, 0.3f - 1.0f / 60) << "thunder " << heard;
            EXPECT_LE(after, 0.6f + 1.0f / 60) << "thunder " << heard;
        }
    }
    EXPECT_GE(flashes, 4);
    EXPECT_GE(heard, flashes - 1) << "the last flash's thunder may still be on its way";
    EXPECT_LE(heard, flashes);

    while (!lightning.flashing()) world.frame(1.0f / 60);
    sky.setActive(false);
    const int beforeStop = thunders();
    // Three seconds, well past the longest delay of 0.6 s, so a thunder still pending would have
    // been heard.
    world.runFrames(180);
    EXPECT_EQ(thunders(), beforeStop) << "the rain stopped before its thunder";
}

} // namespace
