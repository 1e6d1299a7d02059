/*
 * Checks the animation code from the bottom up: easing curves first, then a track sampled between
 * its keys, the clock of a clip, and at last a whole Animator loaded from JSON. The controller
 * tests share one route: a Rig loads a scene whose Animator animates the child Arm, the test sets
 * parameters by name, the world runs frames of 0.02 s, and the test then reads the current state
 * and Arm's transform. Loading problems show up in two places, the load report for malformed data
 * and the log for names that do not resolve.
 */
#include "engine/EngineSetup.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

TEST(AnimEasing, EachEasingRunsFromZeroToOneItsOwnWay) {
    struct Case {
        Ease ease;
        float at;
        float expected;
    };
    // In is t squared and Out its mirror, so half time gives 0.25 and 0.75. InOut fits 3t² - 2t³:
    // at 0.25 that is 0.1875 - 0.03125 = 0.15625. The times -1 and 2 show that input is clamped to
    // 0..1 first; unclamped, In at 2 would give 4.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},  {Ease::In, 0.5f, 0.25f},    {Ease::Out, 0.5f, 0.75f},
        {Ease::InOut, 0.25f, 0.15625f}, {Ease::InOut, 0.5f, 0.5f}, {Ease::Step, 0.99f, 0},
        {Ease::Step, 1, 1},            {Ease::Out, -1, 0},         {Ease::In, 2, 1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(applyEase(c.ease, c.at), c.expected) << int(c.ease) << " at " << c.at;
}

TEST(AnimTrack, SamplesBetweenKeysWithTheEasingOfTheKeyAhead) {
    AnimationTrack track;
    // The easing belongs to the key a segment runs towards. At time 2 the segment from 1 to 3 is
    // half done, In turns 0.5 into 0.25, and y is 0.25 * 20 = 5; with the Linear of the key behind
    // it would be 10.
    track.keys = {{0, {0, 0, 0}, Ease::Linear}, {1, {10, 0, 0}, Ease::Linear}, {3, {10, 20, 0}, Ease::In}};
    struct Case {
        float time;
        Vec3 expected;
    };
    const Case cases[] = {
        {-1, {0, 0, 0}},   // before the first key: its value
        {0.5f, {5, 0, 0}}, // linear segment
        {1, {10, 0, 0}},   // on a key
        {2, {10, 5, 0}},   // eased-in segment: a quarter of the way at half time
        {9, {10, 20, 0}},  // after the last key: its value
    };
    for (const Case& c : cases) {
        const Vec3 v = track.sample(c.time);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.time;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.time;
    }
}

TEST(AnimClip, ALoopingClipWrapsAndAnotherHoldsItsEnd) {
    // With a length of 2, time 7 is held at 2 in the clip that does not loop, while time 5 wraps
    // to 5 - 2 * 2 = 1 in the one that does.
    AnimationClip once{"once", 2, false, {}};
    AnimationClip looping{"loop", 2, true, {}};
    EXPECT_FLOAT_EQ(once.clipTime(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(once.clipTime(7), 2);
    EXPECT_FLOAT_EQ(looping.clipTime(5), 1);
}

// An object whose child "Arm" an Animator moves, loaded from scene data as a scene would.
class Rig {
public:
    // The component types must be registered before the scene is read, or the type name "Animator"
    // could not be resolved. The closing frame of zero seconds lets the world run once without
    // moving any clip forward.
    explicit Rig(const std::string& animatorFields) : world_(WorldOptions{}) {
        registerEngineComponents(world_.registry());
        // The fields are pasted in as raw text, so they must be a complete JSON object: the parser
        // throws on broken syntax before any load report exists.
        const std::string scene = R"({"objects": [{"name": "Rig", "components": [{"type": "Animator", "fields": )" + animatorFields +
                                  R"(}], "children": [{"name": "Arm"}]}]})";
        report_ = instantiateData(world_, nlohmann::json::parse(scene), "rig.json", nullptr, nullptr);
        world_.frame(0);
    }
    World& world() { return world_; }
    Animator& animator() { return *world_.find("Rig")->getComponent<Animator>(); }
    Transform& arm() { return world_.find("Rig/Arm")->transform(); }
    const LoadReport& report() const { return report_; }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product a hair under a whole number
        // does not lose one: 0.1 s is 5 frames, 0.5 s is 25.
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) world_.frame(0.02f);
    }

private:
    World world_;
    LoadReport report_;
};

// Closed -> Opening on "open"; Opening -> Swinging on "speed" > 2; any state -> Closed on "reset".
const char* kMachine = R"({
  "parameters": [{"name": "open", "type": "bool"}, {"name": "speed", "type": "float"}, {"name": "reset", "type": "trigger"}],
  "clips": [
    {"name": "open", "length": 1, "tracks": [{"path": "Arm", "property": "rotation",
      "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]},
    {"name": "swing", "length": 2, "loop": true, "tracks": [{"path": "Arm", "property": "position",
      "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [4, 0, 0]}]}]},
    {"name": "shut", "length": 0.5, "tracks": [{"path": "Arm", "property": "scale",
      "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 2], "ease": "step"}]}]}
  ],
  "states": [{"name": "Closed", "clip": "shut"}, {"name": "Opening", "clip": "open"}, {"name": "Swinging", "clip": "swing", "speed": 2}],
  "transitions": [
    {"from": "Closed", "to": "Opening", "conditions": [{"parameter": "open", "mode": "true"}]},
    {"from": "Opening", "to": "Swinging", "exitTime": 1, "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 2}]},
    {"to": "Closed", "conditions": [{"parameter": "reset", "mode": "trigger"}]}
  ],
  "defaultState": "Closed"
})";

TEST(AnimController, BoolFloatAndTriggerParametersDriveTheStatesOnGameTime) {
    Rig rig(kMachine);
    ASSERT_TRUE(rig.report().problems.empty()) << rig.report().problems.front();
    Animator& anim = rig.animator();
    EXPECT_EQ(anim.currentState(), "Closed");

    anim.SetBool("open", true);
    rig.run(0.5f);
    EXPECT_EQ(anim.currentState(), "Opening");
    // Half of the one-second clip turns Arm half of 90 degrees. One frame is worth 1.8 degrees, so
    // the tolerance of 2 forgives a transition that costs a frame.
    EXPECT_NEAR(rig.arm().localEulerAngles().y, 45, 2);

    // A paused game holds the clip.
    rig.world().time().setTimeScale(0);
    rig.run(1);
    EXPECT_NEAR(rig.arm().localEulerAngles().y, 45, 2);
    rig.world().time().setTimeScale(1);

    // The float condition holds early, but the exit time keeps Opening until its clip is done.
    anim.SetFloat("speed", 3);
    // Opening has played about 0.7 s here, short of its exit time; the next run takes it to about
    // 1.2 s and past it.
    rig.run(0.2f);
    EXPECT_EQ(anim.currentState(), "Opening");
    rig.run(0.5f);
    EXPECT_EQ(anim.currentState(), "Swinging");
    EXPECT_NEAR(rig.arm().localEulerAngles().y, 90, 0.5f) << "Swinging animates position only, the rotation holds";

    // Swinging plays at twice the speed and loops: 1.5 s of game time is 3 s of a 2 s clip.
    const float entered = anim.stateTime();
    rig.run(1.5f);
    // The state's time counts at the state's speed and does not wrap: it grows by 3 although the
    // clip is only 2 long. The wrapping is done for the pose, hence the fmod below, and x moves 4
    // units in 2 s, or 2 per second of clip time.
    EXPECT_NEAR(anim.stateTime() - entered, 3, 0.05f);
    EXPECT_NEAR(rig.arm().localPosition().x, 2 * std::fmod(anim.stateTime(), 2.0f), 0.05f);

    // The trigger fires the any-state transition once and is used up by it.
    anim.SetBool("open", false);
    // The bool had to be cleared before this, since Closed leaves for Opening as soon as "open" is
    // true and the check for Closed would miss it.
    anim.SetTrigger("reset");
    rig.run(0.1f);
    EXPECT_EQ(anim.currentState(), "Closed");
    EXPECT_FLOAT_EQ(rig.arm().localScale().x, 1) << "the stepped key holds until its time";
    // This brings the clip "shut" to about 0.6 s, beyond its stepped key at 0.5, so the scale
    // jumps from 1 to 2 with nothing in between.
    rig.run(0.5f);
    EXPECT_FLOAT_EQ(rig.arm().localScale().x, 2);
    // A trigger still set would pull the machine back to Closed through the transition that has no
    // "from".
    anim.SetBool("open", true);
    rig.run(0.5f);
    EXPECT_EQ(anim.currentState(), "Opening") << "the spent trigger did not fire again";
}

TEST(AnimController, ANonLoopingClipHoldsItsLastPose) {
    Rig rig(kMachine);
    rig.animator().SetBool("open", true);
    // Five times the clip's length. The parameter "speed" is never set, so the transition to
    // Swinging does not fire and the end pose of 90 degrees has to hold.
    rig.run(5);
    EXPECT_EQ(rig.animator().currentState(), "Opening");
    EXPECT_NEAR(rig.arm().localEulerAngles().y, 90, 0.01f);
}

TEST(AnimController, NamesThatDoNotResolveAreLoggedAndLeftOut) {
    // The capture must exist before the Rig, because the first four messages are logged while the
    // Rig is being built.
    LogCapture log;
    Rig rig(R"({
      "parameters": [{"name": "open", "type": "bool"}],
      "clips": [{"name": "open", "length": 1, "tracks": [{"path": "Missing", "property": "position",
                 "keys": [{"time": 0, "value": [0, 0, 0]}]}]}],
      "states": [{"name": "Closed"}, {"name": "Opening", "clip": "open"}, {"name": "Lost", "clip": "nothing"}],
      "transitions": [{"from": "Closed", "to": "Nowhere"},
                      {"from": "Closed", "to": "Opening", "conditions": [{"parameter": "open", "mode": "greater"}]}]
    })");
    EXPECT_EQ(log.count("animates 'Missing', which is not there"), 1u);
    EXPECT_EQ(log.count("names no clip 'nothing'"), 1u);
    EXPECT_EQ(log.count("names a state that is not there"), 1u);
    EXPECT_EQ(log.count("uses 'open' as a float, but it is a bool"), 1u);
    rig.animator().SetBool("open", true);
    rig.animator().SetFloat("open", 5);
    EXPECT_EQ(log.count("SetFloat uses 'open' as a float, but it is a bool"), 1u);
    // The condition asked for "open" as a float, so its transition was dropped at load, and
    // setting the bool to true opens no way out of Closed.
    rig.run(0.5f);
    EXPECT_EQ(rig.animator().currentState(), "Closed") << "both transitions were left out";
}

TEST(AnimController, MalformedClipDataIsReportedWithItsField) {
    struct Case {
        const char* fields;
        const char* problem;
    };
    // Each row breaks one thing and names a piece of the message it must cause. The key 'lenght'
    // has to stay misspelled, as its row expects an unknown key.
    const Case cases[] = {
        {R"({"clips": [{"length": 1}]})", "'name' is missing"},
        {R"({"clips": [{"name": "a", "tracks": [{"property": "spin", "keys": []}]}]})", "'property'"},
        {R"({"clips": [{"name": "a", "tracks": [{"property": "scale", "keys": []}]}]})", "'keys' is empty"},
        {R"({"clips": [{"name": "a", "tracks": [{"property": "scale", "keys": [{"time": 1, "value": [1, 1, 1]},
            {"time": 0, "value": [1, 1, 1]}]}]}]})", "comes before the key ahead of it"},
        {R"({"clips": [{"name": "a", "lenght": 1}]})", "unknown key 'lenght'"},
        {R"({"transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "p", "mode": "sometimes"}]}]})", "'mode'"},
        {R"({"parameters": [{"name": "p", "type": "int"}]})", "'type'"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Rig rig(c.fields);
        // Exactly one problem: a single mistake must not bring follow-up reports, and a row with
        // two mistakes would fail here.
        ASSERT_EQ(rig.report().problems.size(), 1u) << c.fields;
        EXPECT_NE(rig.report().problems[0].find("Animator."), std::string::npos) << rig.report().problems[0];
        EXPECT_NE(rig.report().problems[0].find(c.problem), std::string::npos) << rig.report().problems[0];
    }
}

} // namespace
