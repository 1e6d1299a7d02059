/*
 * Checks when the world calls a component's hooks, and in which order, as objects are created,
 * switched off and on, and destroyed. Recorder components write each hook they get into a journal
 * owned by the test, and the journal, joined into one string, is compared with the expected order.
 * Other components fail on purpose, create objects from their own start, or override only some
 * hooks, to show how the world copes with that. Journals are declared before the world because its
 * teardown still writes to them.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Records every hook it receives into a shared journal.
class Recorder : public Component {
public:
    // The journal is borrowed and must outlive this component. With an empty label the entries are
    // bare hook names, which keeps the expected strings of the table short.
    explicit Recorder(std::vector<std::string>* journal, std::string label = "") : journal_(journal), label_(std::move(label)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onGUI() override { note("gui"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void note(const std::string& what) { journal_->push_back(label_.empty() ? what : label_ + ":" + what); }

private:
    std::vector<std::string>* journal_;
    std::string label_;
};

// An empty journal gives an empty string, which is what the case of the sleeping object expects.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

struct LifecycleCase {
    const char* name;
    bool objectActive;
    bool componentEnabled;
    // What happens after creation, before the frames run.
    std::function<void(World&, GameObject&, Component&)> before;
    // With 0 frames, the journal holds only what creation and the step above caused. Two frames of
    // 0.025 s leave 0.005 s and then 0.010 s over after one fixed step each, so a case with two
    // frames still sees one "fixed" per frame.
    int frames;
    const char* expected;
};

class LifecycleTable : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTable, HooksArriveInOrder) {
    const auto& c = GetParam();
    std::vector<std::string> journal; // outlives the world, which reports destroys into it
    World world;
    GameObject& object = world.createObject("o");
    // The object goes inactive before it gets the recorder, so the recorder is not woken when the
    // lifecycle resumes.
    if (!c.objectActive) object.setActive(false);
    world.suspendLifecycle(); // set the enabled flag before the hooks run, as the loader does
    auto& recorder = object.addComponent<Recorder>(&journal);
    recorder.setEnabled(c.componentEnabled);
    world.resumeLifecycle();
    if (c.before) c.before(world, object, recorder);
    // 1/40 s frames hold one fixed step of 0.02 s each, with a little left over.
    world.runFrames(c.frames, 1.0f / 40.0f);
    EXPECT_EQ(joined(journal), c.expected) << c.name;
}

// Awake and enable come at creation, but start waits for a frame: an object switched off or
// destroyed at once before its first frame gets no start. A plain destroy takes effect at the end
// of the frame, so that frame still runs in full and disable and destroy follow the gui hook.
INSTANTIATE_TEST_SUITE_P(Core, LifecycleTable, ::testing::Values(
    LifecycleCase{"active", true, true, nullptr, 1, "awake enable start fixed update late gui"},
    LifecycleCase{"two frames start once", true, true, nullptr, 2,
                  "awake enable start fixed update late gui fixed update late gui"},
    LifecycleCase{"inactive object sleeps", false, true, nullptr, 2, ""},
    LifecycleCase{"disabled component wakes but does not run", true, false, nullptr, 2, "awake"},
    LifecycleCase{"activated later", false, true, [](World&, GameObject& o, Component&) { o.setActive(true); }, 1,
                  "awake enable start fixed update late gui"},
    LifecycleCase{"deactivated", true, true, [](World&, GameObject& o, Component&) { o.setActive(false); }, 1,
                  "awake enable disable"},
    LifecycleCase{"reactivated: no second awake", true, true,
                  [](World&, GameObject& o, Component&) { o.setActive(false); o.setActive(true); }, 0,
                  "awake enable disable enable"},
    LifecycleCase{"destroyed at end of frame", true, true, [](World& w, GameObject& o, Component&) { w.destroy(o); }, 2,
                  "awake enable start fixed update late gui disable destroy"},
    LifecycleCase{"destroyed at once", true, true, [](World& w, GameObject& o, Component&) { w.destroyImmediate(o); }, 1,
                  "awake enable disable destroy"},
    LifecycleCase{"component disabled", true, true, [](World&, GameObject&, Component& c) { c.setEnabled(false); }, 1,
                  "awake enable disable"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Googletest takes only letters, digits and underscores in these names, and they must
        // differ within a suite. The cast is needed because isalnum is undefined for negative char
        // values.
        for (auto& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The child keeps its own active flag when the parent goes inactive; only its state in the
// hierarchy changes. Lookups by tag, name, path and type go by that second state. No frame runs,
// so the journal has no start.
TEST(Lifecycle, ParentDeactivationReachesChildrenAndLookupsSkipThem) {
    std::vector<std::string> journal; // outlives the world, which reports destroys into it
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& child = *world.createObject("child", &parent);
    child.tag = "bus";
    child.addComponent<Recorder>(&journal, "child");
    EXPECT_EQ(world.findWithTag("bus"), &child);
    EXPECT_EQ(world.find("child"), &child);
    EXPECT_EQ(world.find("parent/child"), &child);
    EXPECT_NE(world.findObjectOfType<Recorder>(), nullptr);

    parent.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(world.findWithTag("bus"), nullptr);
    EXPECT_EQ(world.find("child"), nullptr);
    EXPECT_EQ(world.find("parent/child"), nullptr);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(joined(journal), "child:awake child:enable child:disable");
}

TEST(Lifecycle, DestroyedObjectReadsAsAbsentThroughReferences) {
    World world;
    GameObject& o = world.createObject("o");
    Ref<GameObject> ref(&o);
    EXPECT_TRUE(ref);
    // The request alone changes nothing yet; the object goes at the end of the frame that follows.
    // The plain reference o must not be used after that, while the Ref can still be asked.
    world.destroy(o);
    world.runFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_THROW(ref->setActive(true), MissingReference);
}

// Any failure inside a hook is logged with object and component, and the frame goes on.
class Faulty : public Component {
public:
    // Left empty by the test, so using it in update throws MissingReference.
    Ref<GameObject> target;
    int updates = 0;
    void update() override {
        // Counted before the line that throws, so the count shows that update was called even
        // though it did not finish.
        ++updates;
        target->setActive(false);
    }
};

TEST(Lifecycle, MissingReferenceLogsOneLineAndTheGameGoesOn) {
    std::vector<std::string> journal;
    World world;
    world.registry().add<Faulty>("Faulty");
    GameObject& o = world.createObject("Truck");
    auto& faulty = o.addComponent<Faulty>();
    o.addComponent<Recorder>(&journal);
    LogCapture log;
    world.runFrames(2);
    // A failure does not switch the component off: it is called again in the second frame and logs
    // a second line. The recorder on the same object still gets both of its updates.
    EXPECT_EQ(faulty.updates, 2);
    EXPECT_EQ(log.count("Faulty on 'Truck'"), 2u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "update"), 2);
}

// A component that a start creates starts in that same pass, before its first fixed update.
class Spawner : public Component {
public:
    explicit Spawner(std::vector<std::string>* journal) : journal_(journal) {}
    void start() override { world().createObject("spawned").addComponent<Recorder>(journal_, "spawned"); }

private:
    std::vector<std::string>* journal_;
};

TEST(Lifecycle, AComponentCreatedByAStartStartsBeforeItsFirstUpdate) {
    std::vector<std::string> journal;
    World world;
    world.createObject("spawner").addComponent<Spawner>(&journal);
    world.runFrames(1, 1.0f / 40.0f);
    // The spawner runs its start in the one frame of this test, and the new object passes through
    // all its hooks from awake to gui within that same frame.
    EXPECT_EQ(joined(journal), "spawned:awake spawned:enable spawned:start spawned:fixed spawned:update spawned:late spawned:gui");
}

} // namespace

namespace {

// The world calls only the frame hooks a registered class overrides, including overrides
// inherited from a base between it and Component.
class LateBase : public Component {
public:
    int late = 0;
    void lateUpdate() override { ++late; }
};
class LateAndUpdate : public LateBase {
public:
    int updates = 0;
    void update() override { ++updates; }
};

// The set of hooks is worked out from the type at compile time, so a wrong set stops the build.
// Component's own empty hooks do not count as overrides.
static_assert(frameHooksOf<Component>() == 0);
static_assert(frameHooksOf<LateBase>() == kLateUpdateHook);
static_assert(frameHooksOf<LateAndUpdate>() == (kLateUpdateHook | kUpdateHook));

TEST(Lifecycle, RegisteredClassesGetTheHooksTheyAndTheirBasesOverride) {
    World world;
    world.registry().add<LateAndUpdate>("LateAndUpdate");
    auto& c = world.createObject("o").addComponent<LateAndUpdate>();
    world.runFrames(3);
    EXPECT_EQ(c.updates, 3);
    // If only the hooks of the most derived class were found, late would stay at 0 while updates
    // reached 3.
    EXPECT_EQ(c.late, 3);
}

} // namespace
