#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "platform/vehicle/Gearbox.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::Gearbox;

namespace {

// A drive model reduced to what its automatic box sees.
class BoxedDrive : public Component, public platform::GearboxHost {
public:
    Gearbox box = platform::kTenGearBox;
    int currentGear = 0;
    float speed = 0; // mph
    bool back = false;
    bool onGround = true;
    AudioSource* sound = nullptr;
    int shiftsBegun = 0;

    Gearbox gearbox() const override { return box; }
    // Handed out by reference, so the routine writes the new gear straight into the field the
    // tests read.
    int& gear() override { return currentGear; }
    float gearboxSpeed() const override { return speed; }
    bool rollingBack() const override { return back; }
    bool grounded() const override { return onGround; }
    AudioSource* engineSound() const override { return sound; }
    void gearChangeBegins() override { ++shiftsBegun; }
    void start() override { startRoutine(platform::runAutomaticGearbox(*this)); }
};

struct BoxWorld {
    World world;
    BoxedDrive* drive = nullptr;
    static constexpr float kFrame = 0.01f;

    BoxWorld() {
        GameObject& truck = world.createObject("truck");
        drive = &truck.addComponent<BoxedDrive>();
        drive->sound = &truck.addComponent<AudioSource>();
        // Lets the component start and its routine settle at rest in gear 0 before a test changes
        // anything.
        frames(3);
    }
    void frames(int n) { world.runFrames(n, kFrame); }
    // Seconds until `done` holds, or a negative value after `limit`.
    template <class Done>
    float secondsUntil(float limit, Done done) {
        // Counts whole frames from 1, so a condition met after the first frame reports 0.01 s and
        // not zero.
        for (int i = 1; i <= static_cast<int>(limit / kFrame); ++i) {
            world.frame(kFrame);
            if (done()) return static_cast<float>(i) * kFrame;
        }
        return -1;
    }
};

TEST(AutomaticGearbox, UpShiftTakesItsDelayWithTheEngineDippedAndKeepsTheOldGearMeanwhile) {
    BoxWorld b;
    b.drive->speed = 31; // just into gear 1's band of the 10-gear box
    b.frames(1);
    EXPECT_EQ(b.drive->sound->volume, platform::kUpShiftVolume);
    EXPECT_EQ(b.drive->currentGear, 0) << "the old gear holds during the shift";
    EXPECT_EQ(b.drive->shiftsBegun, 1);
    const float took = b.secondsUntil(1, [&] { return b.drive->currentGear == 1; });
    // The gear can only change on a frame, so the measured time may miss the delay by about one
    // 0.01 s step.
    EXPECT_NEAR(took, b.drive->box.upShiftDelay, 0.015f);
    EXPECT_EQ(b.drive->sound->volume, platform::kEngineVolume);

    b.drive->speed = 200; // far above: still one gear per pass, each taking the delay
    // From gear 1 to gear 4 is three shifts. Skipping gears would finish before three delays had
    // passed, and long pauses between shifts would use up the extra 0.1 s.
    const float toGear4 = b.secondsUntil(3, [&] { return b.drive->currentGear == 4; });
    EXPECT_GT(toGear4, 3 * b.drive->box.upShiftDelay);
    EXPECT_LT(toGear4, 3 * b.drive->box.upShiftDelay + 0.1f);
}

TEST(AutomaticGearbox, DownShiftsWithinAFrameAndRollingBackDropsToFirstOnTheGround) {
    struct Case {
        const char* what;
        float speed;
        bool back, onGround;
        int gearAfter;
    };
    // This box's bands are 30 mph wide, so gear 3 begins at 90 mph. 65 mph lies in gear 2's band
    // of 60 to 90, while 100 mph belongs to gear 3 and only rolling back can take it out. At 10
    // mph the speed alone would call for a lower gear, but being airborne holds it.
    const Case cases[] = {
        {"slowed into gear 2's band", 65, false, true, 2},
        {"rolling back on the ground", 100, true, true, 0},
        {"rolling back in the air", 100, true, false, 3},
        {"airborne past the band", 10, false, false, 3},
    };
    for (const Case& c : cases) {
        BoxWorld b;
        b.drive->currentGear = 3;
        b.drive->speed = c.speed;
        b.drive->back = c.back;
        b.drive->onGround = c.onGround;
        b.frames(3);
        EXPECT_EQ(b.drive->currentGear, c.gearAfter) << c.what;
        EXPECT_EQ(b.drive->sound->volume, platform::kEngineVolume) << c.what;
    }

    BoxWorld b;
    b.drive->currentGear = 3;
    b.drive->speed = 65;
    // One frame shows the shift begun, with the volume lowered and the old gear still in; the next
    // shows it finished.
    b.frames(1);
    EXPECT_EQ(b.drive->sound->volume, platform::kDownShiftVolume);
    EXPECT_EQ(b.drive->currentGear, 3);
    b.frames(1);
    EXPECT_EQ(b.drive->currentGear, 2) << "a down-shift is through in the next frame";
    EXPECT_EQ(b.drive->sound->volume, platform::kEngineVolume);
}

} // namespace
