/*
 * Checks what happens around the end of an object's or component's life. Objects marked for
 * destruction must refuse new children and components, even when their own dying hooks try to add
 * them. Components whose subclass does not call the base's onEnable or onDisable must still join
 * and leave the render, audio and physics systems. The table tests build a fresh world for each
 * case, make the change, run frames so that delayed destroys take effect, and then ask the world
 * or the system what is left.
 */
#include "engine/EngineSetup.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;

namespace {

// Turns the readable case names into the letters, digits and underscores that googletest accepts,
// so two names must not differ in punctuation alone.
std::string testName(std::string name) {
    for (auto& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

bool hasObjectNamed(const World& world, const std::string& name) {
    return std::any_of(world.objects().begin(), world.objects().end(), [&](auto& o) { return o->name == name; });
}

// Counts every hook it receives into a counter that outlives it.
class HookCounter : public Component {
public:
    // The counter is borrowed and must outlive the world, since a hook may still run while the
    // world is torn down.
    explicit HookCounter(int* hooks) : hooks_(hooks) {}
    void awake() override { ++*hooks_; }
    void onEnable() override { ++*hooks_; }
    void start() override { ++*hooks_; }
    void update() override { ++*hooks_; }
    void onDisable() override { ++*hooks_; }
    void onDestroy() override { ++*hooks_; }

private:
    int* hooks_;
};

// ---- An object on its way out takes no new child or component.

struct DoomCase {
    const char* name;
    // Dooms the crane (directly or through its parent, the depot).
    void (*doom)(World&, GameObject& depot, GameObject& crane);
    // Destroying the crane leaves the depot, so 1; destroying the depot takes the crane along, so
    // 0. A refused child that slipped in would raise the number.
    size_t objectsLeft; // after the frames run
};

class DoomedObject : public ::testing::TestWithParam<DoomCase> {};

TEST_P(DoomedObject, RefusesChildrenAndComponents) {
    int hooks = 0;
    World world;
    GameObject& depot = world.createObject("Depot");
    GameObject& crane = *world.createObject("Crane", &depot);
    GetParam().doom(world, depot, crane);

    LogCapture log;
    // The crane is still used here after it was destroyed, at once in two of the cases. The test
    // counts on the object staying readable until frames run.
    EXPECT_EQ(world.createObject("Hook", &crane), nullptr);
    EXPECT_EQ(crane.attach(std::make_shared<HookCounter>(&hooks)), nullptr);
    // addComponent returns a reference and so cannot answer with null as attach does. It hands
    // back a component already marked as destroyed, which callers can touch but which the object
    // does not hold.
    auto& refused = crane.addComponent<HookCounter>(&hooks);
    EXPECT_TRUE(refused.isDestroyed());
    EXPECT_EQ(crane.getComponent<HookCounter>(), nullptr);
    EXPECT_EQ(log.count("Crane'"), 3u); // one line per refusal, naming the object

    world.runFrames(2);
    // Covers every hook the counter has, so a refused component must not get even an onDisable or
    // onDestroy.
    EXPECT_EQ(hooks, 0);
    EXPECT_FALSE(hasObjectNamed(world, "Hook"));
    EXPECT_EQ(world.objects().size(), GetParam().objectsLeft);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, DoomedObject, ::testing::Values(
    DoomCase{"destroy at the end of the frame", [](World& w, GameObject&, GameObject& c) { w.destroy(c); }, 1},
    DoomCase{"destroyed at once", [](World& w, GameObject&, GameObject& c) { w.destroyImmediate(c); }, 1},
    DoomCase{"parent destroyed at once", [](World& w, GameObject& d, GameObject&) { w.destroyImmediate(d); }, 0}),
    [](const auto& info) { return testName(info.param.name); });

// Cleanup code in a dying object's own hooks tries to add to it and to its root.
struct Attempts {
    // Counts children and components that were accepted; hooks counts the calls that accepted
    // components went on to receive. Both must stay 0.
    int made = 0;
    int hooks = 0;
};

class Mourner : public Component {
public:
    explicit Mourner(Attempts* out) : out_(out) {}
    void onDisable() override { tryToAdd(); }
    void onDestroy() override { tryToAdd(); }

private:
    void tryToAdd() {
        // On a child, this tries the dying object itself and the root that is going down with it.
        // When the mourner sits on the root, both entries are the same object and it is simply
        // tried twice.
        for (GameObject* target : {&gameObject(), gameObject().root()}) {
            if (world().createObject("late child", target)) ++out_->made;
            if (target->attach(std::make_shared<HookCounter>(&out_->hooks))) ++out_->made;
        }
    }
    Attempts* out_;
};

struct MournCase {
    const char* name;
    bool onChild; // the mourner sits on a child of the destroyed root
    bool atOnce;
};

class DyingHooks : public ::testing::TestWithParam<MournCase> {};

TEST_P(DyingHooks, CannotAddToTheObjectsBeingDestroyed) {
    Attempts attempts;
    World world;
    GameObject& root = world.createObject("Bus");
    GameObject& door = *world.createObject("Door", &root);
    (GetParam().onChild ? door : root).addComponent<Mourner>(&attempts);
    world.runFrames(1);

    if (GetParam().atOnce) world.destroyImmediate(root);
    else world.destroy(root);
    // The first frame carries out a delayed destroy, and with it the mourner's hooks. The second
    // would show an object that was added late and outlived its parent.
    world.runFrames(2);
    EXPECT_EQ(attempts.made, 0);
    EXPECT_EQ(attempts.hooks, 0);
    EXPECT_TRUE(world.objects().empty());
}

INSTANTIATE_TEST_SUITE_P(Lifetime, DyingHooks, ::testing::Values(
    MournCase{"root at the end of the frame", false, false},
    MournCase{"root at once", false, true},
    MournCase{"child at the end of the frame", true, false},
    MournCase{"child at once", true, true}),
    [](const auto& info) { return testName(info.param.name); });

// A load cancels the destroy request of an object that survives it, so it takes children again.
TEST(Lifetime, SurvivorOfALoadTakesChildrenAgain) {
    World world;
    GameObject& keeper = world.createObject("Keeper");
    world.dontDestroyOnLoad(keeper);
    world.destroy(keeper);
    ASSERT_TRUE(world.loadSceneNow(world.buildScenes().front()));
    EXPECT_NE(world.createObject("child", &keeper), nullptr);
    world.runFrames(1);
    EXPECT_TRUE(hasObjectNamed(world, "Keeper"));
}

// ---- A subclass that overrides onEnable/onDisable without calling its base still joins and
// leaves its system.

struct HookTally {
    // A second base apart from Component, so a test holding only a Component& can reach the counts
    // by dynamic_cast without knowing which class Forgetful was built on.
    virtual ~HookTally() = default;
    int enables = 0;
    int disables = 0;
};

// The overrides hide those of Base and do not call them. A system that relied on the base's hooks
// to add or remove the component would miss it.
template <class Base>
class Forgetful : public Base, public HookTally {
public:
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

class SystemsWorld {
public:
    SystemsWorld() {
        EngineConfig config;
        config.headless = true;
        registerAudioComponents(world.registry());
        registerPhysicsComponents(world.registry());
        installRendering(world, config);
        installAudio(world, config);
        installPhysics(world);
        // Stands at (1, 2, 3), away from the probe at (7, 0, 0), so the listener's position tells
        // whether the ears are on the probe or have fallen back to the camera.
        world.createObject("Main Camera").transform().setPosition({1, 2, 3});
    }
    // One physics step per frame.
    void frame() { world.runFrames(1, 0.02f); }
    RenderSystem& render() { return *world.system<RenderSystem>(); }

    World world;
};

// Adds a component of one registering kind to the probe object (placed at 7, 0, 0) and tells
// whether its system holds it, without touching the component (it may be gone).
struct Kind {
    const char* name;
    std::function<Component&(GameObject&)> add;
    std::function<bool(SystemsWorld&, const Component*)> held;
};

// Compares addresses only and does not look into c, which may point to a destroyed component. The
// items are cast to Component first, since a base part can lie at another address than the whole
// object.
template <class T>
bool contains(const std::vector<T*>& list, const Component* c) {
    return std::any_of(list.begin(), list.end(), [&](T* item) { return static_cast<const Component*>(item) == c; });
}

// Light and camera are looked up by address in the renderer's lists. Listener and collider are
// judged by their effect, so their checks ignore the pointer and depend on the probe's position.
// The ray starts at height 10 and is 20 long, so it passes right through the probe at height 0.
const Kind kinds[] = {
    {"light", [](GameObject& o) -> Component& { return o.addComponent<Forgetful<Light>>(); },
     [](SystemsWorld& s, const Component* c) { return contains(s.render().lights(), c); }},
    {"camera", [](GameObject& o) -> Component& { return o.addComponent<Forgetful<Camera>>(); },
     [](SystemsWorld& s, const Component* c) { return contains(s.render().cameras(), c); }},
    // The ears sit on the listener, else on the main camera.
    {"audio listener", [](GameObject& o) -> Component& { return o.addComponent<Forgetful<AudioListener>>(); },
     [](SystemsWorld& s, const Component*) { return s.world.system<AudioSystem>()->device().listenerPosition() == Vec3(7, 0, 0); }},
    // A ray from above meets the box only while the physics has it.
    {"collider", [](GameObject& o) -> Component& { return o.addComponent<Forgetful<BoxCollider>>(); },
     [](SystemsWorld& s, const Component*) { return s.world.system<PhysicsWorld>()->raycast({7, 10, 0}, {0, -1, 0}, 20); }},
};

struct Leave {
    const char* name;
    std::function<void(World&, GameObject& parent, Component&)> leave;
    std::function<void(World&, GameObject& parent, Component&)> comeBack; // none: it is destroyed
};

// The first three ways can be undone and have a way back. The other three destroy the component,
// so their second function is empty and the test ends once the system has let go.
const Leave leaves[] = {
    {"component disabled", [](World&, GameObject&, Component& c) { c.setEnabled(false); },
     [](World&, GameObject&, Component& c) { c.setEnabled(true); }},
    {"object deactivated", [](World&, GameObject&, Component& c) { c.gameObject().setActive(false); },
     [](World&, GameObject&, Component& c) { c.gameObject().setActive(true); }},
    {"parent deactivated", [](World&, GameObject& p, Component&) { p.setActive(false); },
     [](World&, GameObject& p, Component&) { p.setActive(true); }},
    {"destroyed at the end of the frame", [](World& w, GameObject&, Component& c) { w.destroy(c.gameObject()); }, nullptr},
    {"destroyed at once", [](World& w, GameObject&, Component& c) { w.destroyImmediate(c.gameObject()); }, nullptr},
    {"component destroyed", [](World& w, GameObject&, Component& c) { w.destroy(c); }, nullptr},
};

class ForgetfulSubclass : public ::testing::TestWithParam<std::tuple<Kind, Leave>> {};

TEST_P(ForgetfulSubclass, StillJoinsAndLeavesItsSystem) {
    const auto& [kind, leave] = GetParam();
    SystemsWorld s;
    GameObject& parent = s.world.createObject("Rig");
    GameObject& probe = *s.world.createObject("Probe", &parent);
    probe.transform().setPosition({7, 0, 0});
    Component& component = kind.add(probe);
    // Taken while the component is alive. After a leave that destroys it, only this address may be
    // used; the reference is touched again just in the cases that come back.
    const Component* address = &component;
    s.frame();
    EXPECT_TRUE(kind.held(s, address));

    leave.leave(s.world, parent, component);
    // Needed for the cases that destroy at the end of a frame: before it runs, the system may
    // rightly still hold the component.
    s.frame();
    EXPECT_FALSE(kind.held(s, address));
    if (!leave.comeBack) return;

    leave.comeBack(s.world, parent, component);
    s.frame();
    EXPECT_TRUE(kind.held(s, address));
    // The subclass's own hooks still arrive.
    auto& tally = dynamic_cast<HookTally&>(component);
    // One enable at creation and one on coming back, with the single disable between them.
    EXPECT_EQ(tally.enables, 2);
    EXPECT_EQ(tally.disables, 1);
}

// Combine pairs each of the 4 kinds with each of the 6 ways to leave, which makes 24 tests with
// names such as light_component_disabled.
INSTANTIATE_TEST_SUITE_P(Lifetime, ForgetfulSubclass, ::testing::Combine(::testing::ValuesIn(kinds), ::testing::ValuesIn(leaves)),
    [](const auto& info) { return testName(std::string(std::get<0>(info.param).name) + " " + std::get<1>(info.param).name); });

// A source whose subclass forgets its base's onDisable still stops sounding when it leaves.
TEST(Lifetime, ForgetfulAudioSourceStopsWhenDisabledOrDeactivated) {
    SystemsWorld s;
    GameObject& horn = s.world.createObject("Horn");
    auto& source = horn.addComponent<Forgetful<AudioSource>>();
    source.clip = s.world.assets().get<AudioClip>("horn");
    ASSERT_TRUE(source.clip);
    // Without looping, the clip could end by itself, and the source would read as stopped whether
    // or not the disable did anything.
    source.loop = true;
    for (auto leave : {std::function<void()>([&] { source.setEnabled(false); }), std::function<void()>([&] { horn.setActive(false); })}) {
        // The first round leaves the source disabled, so both switches are set back before it
        // plays again. Where they are already on, this must not add a disable to the count checked
        // at the end.
        source.setEnabled(true);
        horn.setActive(true);
        source.play();
        s.frame();
        ASSERT_TRUE(source.isPlaying());
        leave();
        s.frame();
        EXPECT_FALSE(source.isPlaying());
    }
    EXPECT_EQ(source.disables, 2);
}

// A widget whose subclass forgets its base's onDisable still lets go of its presses.
TEST(Lifetime, ForgetfulWidgetsLetGoOfPressesWhenDisabled) {
    // No systems are installed; the presses are handed straight to the widgets.
    World world;
    GameObject& o = world.createObject("Pedal");
    auto& button = o.addComponent<Forgetful<Button>>();
    auto& trigger = o.addComponent<Forgetful<EventTrigger>>();
    PointerEvent press{3, {10, 10}, {0, 0}, {10, 10}};
    button.pointerDown(press);
    trigger.pointerDown(press);
    ASSERT_TRUE(button.isHeld());
    ASSERT_TRUE(trigger.isHeld());
    button.setEnabled(false);
    trigger.setEnabled(false);
    // Both are enabled again before the check, so a false isHeld means the press was really
    // dropped and not just hidden while the widget was off.
    button.setEnabled(true);
    trigger.setEnabled(true);
    EXPECT_FALSE(button.isHeld());
    EXPECT_FALSE(trigger.isHeld());
}

} // namespace
