/*
 * Tests routines that wait, delayed calls by name, and the clock that both run on. Sequencer
 * records what happens as text in events, and Fixture registers its methods by name, so tests
 * start them by string and then advance the world by a fixed number of frames. Waits count game
 * time, which is the frame's time multiplied by the time scale. The last test looks at the clock
 * itself and at fixed steps.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Sequencer : public Component {
public:
    std::vector<std::string> events;
    double finishedAt = -1;
    int fired = 0;

    Routine TwoSeconds() {
        events.push_back("begin");
        co_await WaitForSeconds{2};
        events.push_back("after 2s");
        finishedAt = world().time().time();
    }
    Routine Frames() {
        co_await NextFrame{};
        events.push_back("next frame " + std::to_string(world().time().frameCount()));
        co_await EndOfFrame{};
        events.push_back("end of frame " + std::to_string(world().time().frameCount()));
    }
    Routine UntilFired() {
        // The condition reads this component each time it is checked, so the component has to
        // outlive the wait.
        co_await WaitUntil{[this] { return fired > 0; }};
        events.push_back("condition met");
    }
    void Fire() { ++fired; }
    bool recordGui = false;
    void onGUI() override {
        if (recordGui) events.push_back("gui " + std::to_string(world().time().frameCount()));
    }
};

struct Fixture {
    World world;
    GameObject* object;
    Sequencer* seq;
    Fixture() {
        // startRoutine and invoke are given strings, so a method that is not listed here cannot be
        // reached by them.
        world.registry().add<Sequencer>("Sequencer")
            .op("Fire", &Sequencer::Fire)
            .routine("TwoSeconds", &Sequencer::TwoSeconds)
            .routine("Frames", &Sequencer::Frames)
            .routine("UntilFired", &Sequencer::UntilFired);
        object = &world.createObject("seq");
        seq = &object->addComponent<Sequencer>();
    }
};

// Frames of 0.1 s real time; the waits run on game time.
TEST(Sequences, WaitsRunOnGameTimeUnderEveryTimeScale) {
    struct Case { float scale; int framesBefore; int framesAfter; };
    // 2 s of game time takes 20 frames at scale 1 and 46.05 -> 47 frames at 0.4343.
    for (auto c : {Case{1.0f, 19, 20}, Case{0.4343f, 46, 47}}) {
        Fixture f;
        f.world.time().setTimeScale(c.scale);
        f.seq->startRoutine("TwoSeconds");
        f.world.runFrames(c.framesBefore, 0.1f);
        // Only "begin" so far: one frame before the due time the wait must still hold.
        EXPECT_EQ(f.seq->events.size(), 1u) << c.scale;
        f.world.runFrames(c.framesAfter - c.framesBefore, 0.1f);
        ASSERT_EQ(f.seq->events.size(), 2u) << c.scale;
        EXPECT_GE(f.seq->finishedAt, 2.0 - 1e-6);
    }
}

TEST(Sequences, TimeScaleZeroHoldsWaitsAndDelayedCallsUntilResumed) {
    Fixture f;
    f.seq->startRoutine("TwoSeconds");
    f.seq->invoke("Fire", 1.0f);
    f.world.runFrames(5, 0.1f); // 0.5 s
    f.world.time().setTimeScale(0);
    f.world.runFrames(100, 0.1f); // ten seconds of real time, none of game time
    EXPECT_EQ(f.seq->events.size(), 1u);
    EXPECT_EQ(f.seq->fired, 0);
    EXPECT_NEAR(f.world.time().time(), 0.5, 1e-6);
    f.world.time().setTimeScale(1);
    // The pause kept the 0.5 s already waited, so 0.6 s more passes the call's 1 s but not the
    // routine's 2 s.
    f.world.runFrames(6, 0.1f); // 1.1 s of game time
    EXPECT_EQ(f.seq->fired, 1);
    EXPECT_EQ(f.seq->events.size(), 1u);
    // Brings game time to 2.1 s, past the end of the wait.
    f.world.runFrames(10, 0.1f);
    EXPECT_EQ(f.seq->events.size(), 2u);
}

TEST(Sequences, NextFrameAndEndOfFrameResumeAtTheirMoments) {
    Fixture f;
    f.seq->recordGui = true;
    f.world.runFrames(1);
    f.seq->startRoutine("Frames"); // started between frames 1 and 2
    f.world.runFrames(1);
    // The order within frame 2 is the point: NextFrame resumes before the GUI callbacks and
    // EndOfFrame after them.
    EXPECT_EQ(f.seq->events, (std::vector<std::string>{"gui 1", "next frame 2", "gui 2", "end of frame 2"}));
}

TEST(Sequences, WaitUntilAndDelayedCallsCancelByName) {
    Fixture f;
    f.seq->startRoutine("UntilFired");
    f.seq->invoke("Fire", 0.5f);
    // 0.3 s, short of the 0.5 s delay, so the condition cannot have been met yet.
    f.world.runFrames(3, 0.1f);
    EXPECT_TRUE(f.seq->events.empty() || f.seq->events.back() != "condition met");
    f.world.runFrames(5, 0.1f);
    EXPECT_EQ(f.seq->fired, 1);
    // A condition that stays true must not wake the routine a second time.
    EXPECT_EQ(std::count(f.seq->events.begin(), f.seq->events.end(), "condition met"), 1);

    f.seq->invoke("Fire", 0.5f);
    EXPECT_TRUE(f.seq->isInvoking("Fire"));
    f.seq->cancelInvoke("Fire");
    // A full second, twice the delay, so a call that survived the cancelling would have raised the
    // count.
    f.world.runFrames(10, 0.1f);
    EXPECT_EQ(f.seq->fired, 1);
}

TEST(Sequences, DeactivationAndDestructionStopThem) {
    Fixture f;
    f.seq->startRoutine("TwoSeconds");
    f.world.runFrames(5, 0.1f);
    f.object->setActive(false);
    // Switching the object back on must not revive the routine. The 3 s that follow would be more
    // than enough for its wait to end.
    f.object->setActive(true);
    f.world.runFrames(30, 0.1f);
    EXPECT_EQ(f.seq->events, std::vector<std::string>{"begin"});
    EXPECT_FALSE(f.seq->isRoutineRunning("TwoSeconds"));

    f.seq->startRoutine("TwoSeconds");
    EXPECT_TRUE(f.seq->isRoutineRunning("TwoSeconds"));
    f.world.destroy(*f.object);
    // Runs past the end of the wait, so a routine left alive would be resumed on a component that
    // is gone.
    f.world.runFrames(30, 0.1f);
    EXPECT_EQ(f.world.objects().size(), 0u);
}

TEST(Sequences, UnknownNamesAreReportedNotThrown) {
    Fixture f;
    LogCapture log;
    EXPECT_FALSE(f.seq->startRoutine("Nope"));
    // Accepted without a throw as well; the log is where the unknown name shows up.
    f.seq->invoke("Nope", 1);
    EXPECT_TRUE(log.contains("no sequence 'Nope'"));
    EXPECT_TRUE(log.contains("delayed call 'Nope'"));
}

TEST(Time, FrameTimeIsCappedAndScaledFixedStepsFollowGameTime) {
    World world;
    world.time().setTimeScale(0.5f);
    world.frame(1.0f); // capped to 1/3 s, scaled to 1/6 s
    EXPECT_NEAR(world.time().deltaTime(), 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(world.time().unscaledDeltaTime(), 1.0f / 3.0f, 1e-6);
    EXPECT_EQ(world.time().frameCount(), 1u);

    struct Counter : Component {
        int steps = 0;
        float seenDelta = 0;
        void fixedUpdate() override { ++steps; seenDelta = world().time().deltaTime(); }
    };
    // Added after the first frame, so the fixed steps of that frame are not counted.
    auto& counter = world.createObject("c").addComponent<Counter>();
    world.time().setTimeScale(1);
    world.runFrames(50, 0.02f); // one second
    // Time left over from the first frame can move one step into or out of this second, hence the
    // tolerance of 1.
    EXPECT_NEAR(counter.steps, 50, 1);
    EXPECT_FLOAT_EQ(counter.seenDelta, 0.02f);
    world.time().setTimeScale(0);
    int before = counter.steps;
    world.runFrames(50, 0.02f);
    // With the scale at 0 no game time builds up, so no fixed step comes due.
    EXPECT_EQ(counter.steps, before);
}

} // namespace
