/*
 * Runs the cargo triggers for items, the finish and the awards in small scenes made of a box zone
 * and one or two bodies. Each test builds zone and bodies, runs a frame of zero length, moves a
 * body into the zone and steps the physics, which reports the entry to the trigger; the trigger
 * then changes the score, fuel, texts or stored preferences that the checks read. Bodies are moved
 * between steps and the clock is set by hand, so entries happen at known moments. A body has to
 * leave a zone for a step before it can enter it again.
 */
#include "cargo_world.h"

#include "engine/physics/PhysicsWorld.h"
#include "game/cargo/AwardTrigger.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/Item.h"
#include "game/cargo/ItemTrigger.h"
#include "game/vehicle/VehicleController2017.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace cargo_test;

namespace {

namespace saved = game::saved_state;

// Well clear of the zones, the largest of which reaches 2 metres from the origin.
const Vec3 kOutside{0, 0, -10};

// Which bodies the physics reported entering its object's trigger, and in which step.
class EnterLog : public Component {
public:
    // Keeps the step number with each name, so a test can tell whether two bodies entered
    // together.
    std::vector<std::pair<std::string, uint64_t>> enters;
    void onTriggerEnter(Collider& other) override {
        enters.emplace_back(other.gameObject().name, world().system<PhysicsWorld>()->stepCount());
    }
};

// A kinematic body follows its transform at the next physics step.
void place(GameObject& body, Vec3 position) { body.transform().setPosition(position); }

// ---------------------------------------------------------------- item trigger

TEST(CargoItemTrigger, AnItemScoresOnEntryAndNotAgainForTenSeconds) {
    CargoScene scene;
    scene.volume("Drop zone", {0, 0, 0}, {4, 4, 4}).addComponent<game::ItemTrigger>();
    GameObject& crate = scene.body("Crate", "Item", kOutside);
    game::Item& item = crate.addComponent<game::Item>();
    item.score = 5;
    // Enters in the same step as the crate, so a total of 5 shows that the tag alone earns
    // nothing.
    GameObject& loose = scene.body("Loose crate", "Item", {3, 0, -10}); // tagged, but no Item
    scene.world().frame(0);

    place(crate, {0, 0, 0});
    place(loose, {0, 0, 1});
    scene.steps(1);
    EXPECT_EQ(scene.run().TotalScore, 5);
    EXPECT_EQ(scene.scoreText().text, "5");
    EXPECT_TRUE(item.taken);

    // One step outside and one back inside. Without the step outside the physics would see an
    // unbroken overlap and report no new entry.
    auto reenter = [&] {
        place(crate, kOutside);
        scene.steps(1);
        place(crate, {0, 0, 0});
        scene.steps(1);
    };
    scene.advanceTo(5);
    reenter();
    EXPECT_EQ(scene.run().TotalScore, 5) << "taken for 10 s";
    // The tenth over ten seconds makes up for the crate having been taken a step after the start.
    scene.advanceTo(10.1);
    EXPECT_FALSE(item.taken);
    reenter();
    EXPECT_EQ(scene.run().TotalScore, 10);
}

TEST(CargoItemTrigger, ThePlayersTruckRefillsToOneHundredAndOneAndSoundsTheAlarm) {
    CargoScene scene;
    scene.volume("Depot", {0, 0, 0}, {4, 4, 4}).addComponent<game::ItemTrigger>();
    GameObject& truck = scene.body("Truck", "Player", kOutside);
    scene.run().TotalFuel = 37;
    scene.world().frame(0);
    EXPECT_FALSE(scene.alarm().isPlaying());

    place(truck, {0, 0, 0});
    scene.steps(1);
    // One more than a full tank: the next fuel step takes one off, so the gauge and text then read
    // 100, as checked at the end.
    EXPECT_EQ(scene.run().TotalFuel, 101);
    EXPECT_TRUE(scene.alarm().isPlaying());
    EXPECT_EQ(scene.run().TotalScore, 0);

    scene.advanceTo(0.35); // past the next fuel step, due at 0.3 s
    EXPECT_EQ(scene.run().TotalFuel, 100);
    EXPECT_EQ(scene.fuelText().text, "100");
    EXPECT_FLOAT_EQ(scene.gauge().value(), 100);
}

// ---------------------------------------------------------------- finish

TEST(CargoFinishTrigger, TruckAndCargoEnteringInOneStepPayOnceThenTheTruckStops) {
    CargoScene scene(1000);
    scene.prefs().setInt(saved::kLevelID, 2);
    // The value a finished level leaves under this key, as the first-finish test checks; without
    // it the stored 50 seconds would not count as a best.
    scene.prefs().setInt(saved::firstKey(2), 3); // a best time of 00:50 is stored
    scene.prefs().setFloat(saved::secondsKey(2), 50);
    GameObject& finishZone = scene.volume("Finish", {0, 0, 0}, {4, 4, 4});
    GameObject& finishPanel = scene.world().createObject("Finish panel");
    // Hidden at first, so finding it active later shows that the finish opened it.
    finishPanel.setActive(false);
    auto& finish = finishZone.addComponent<game::FinishTrigger>();
    finish.FinishMenu = Ref<GameObject>(&finishPanel);
    auto& log = finishZone.addComponent<EnterLog>();

    // Side by side in x, heading at each other along z from either side of the zone.
    GameObject& truck = scene.body("Truck", "Player", {-1, 0, -4}, false);
    auto& controller = truck.addComponent<game::VehicleController2017>();
    controller.setEnabled(false); // only its control flag matters here
    controller.canControl = true;
    GameObject& crate = scene.body("Crate", "Item", {1, 0, 4}, false);
    scene.run().TotalFuel = 10000; // keeps the run going
    scene.world().frame(0);

    scene.advanceTo(65); // the clock reads 01:05
    // Equal speeds from equal distances bring both to the zone in the same step, and the 2 metres
    // between them in x let them pass without touching.
    truck.getComponent<Rigidbody>()->setVelocity({0, 0, 5});
    crate.getComponent<Rigidbody>()->setVelocity({0, 0, -5});
    scene.steps(40);

    ASSERT_EQ(log.enters.size(), 2u);
    EXPECT_EQ(log.enters[0].second, log.enters[1].second) << "both in one step";
    EXPECT_TRUE(finish.Entered);
    EXPECT_TRUE(finishPanel.activeSelf());
    // The award of 4300 is the trigger's own default, as the test sets none. It is paid once
    // although two bodies entered.
    EXPECT_EQ(scene.run().TotalScore, 1000 + 4300);
    EXPECT_EQ(scene.storedCoins(), 5300) << "written at once";
    EXPECT_EQ(scene.scoreText().text, "1000") << "the award leaves the score text alone";
    EXPECT_EQ(scene.bestTime().text, "00:50");
    EXPECT_EQ(scene.currentTime().text, "01:05");
    // A new best of 01:05 would have stored 1 here, so the 0 shows that the old time was kept.
    EXPECT_FLOAT_EQ(scene.prefs().getFloat(saved::minutesKey(2)), 0) << "a slower run keeps the stored best";
    // The truck is stopped with a delay: right after the finish it can still be driven, and three
    // seconds later it has lost its control and become kinematic.
    EXPECT_TRUE(controller.canControl);
    EXPECT_FALSE(truck.getComponent<Rigidbody>()->isKinematic);

    scene.advanceBy(3);
    EXPECT_FALSE(controller.canControl);
    EXPECT_TRUE(truck.getComponent<Rigidbody>()->isKinematic);

    // The coin save goes on with the raised balance; later entries pay nothing.
    scene.run().AddScore(1);
    scene.advanceBy(3);
    EXPECT_EQ(scene.storedCoins(), 5301);
    // The stopped truck is kinematic, so it can now be placed by hand, out of the zone and back in
    // for a second entry.
    place(truck, {10, 0, 0});
    scene.steps(2);
    place(truck, {0, 0, 0});
    scene.steps(2);
    EXPECT_EQ(scene.run().TotalScore, 5301);
}

TEST(CargoFinishTrigger, AFirstFinishStoresItsTime) {
    CargoScene scene;
    scene.volume("Finish", {0, 0, 0}, {4, 4, 4}).addComponent<game::FinishTrigger>().AwardedScore = 250;
    GameObject& truck = scene.body("Truck", "Player", kOutside);
    scene.world().frame(0);
    // The half second shows that times are cut to whole seconds: 7.5 is stored as 7 and shown as
    // 00:07.
    scene.advanceTo(7.5);
    place(truck, {0, 0, 0});
    scene.steps(1);
    EXPECT_EQ(scene.run().TotalScore, 250);
    EXPECT_EQ(scene.prefs().getInt(saved::firstKey(0)), 3);
    EXPECT_FLOAT_EQ(scene.prefs().getFloat(saved::secondsKey(0)), 7);
    EXPECT_EQ(scene.bestTime().text, "00:07");
    EXPECT_EQ(scene.currentTime().text, "00:07");
}

// The finish panel's results: what this run brought in, and whether it set the best time.
TEST(CargoFinishTrigger, TheFinishPanelShowsTheCoinsOfThisRunAndMarksANewBest) {
    struct Case {
        const char* what;
        std::optional<float> storedSeconds; // the level's best before the run, none: first finish
        bool newBest;
    };
    // Each run finishes at 7.5 seconds, which a stored 5 beats and a stored 9 does not. With no
    // stored time, any finish is the best.
    const Case cases[] = {{"first finish", std::nullopt, true}, {"slower than the best", 5.0f, false}, {"faster than the best", 9.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CargoScene scene;
        // Coins from before the run, which must not show up in the earned sum.
        scene.prefs().setInt(saved::kCoins, 1000);
        if (c.storedSeconds) {
            saved::setFlag(scene.prefs(), saved::firstKey(0), true);
            scene.prefs().setFloat(saved::minutesKey(0), 0);
            scene.prefs().setFloat(saved::secondsKey(0), *c.storedSeconds);
        }
        auto& earned = scene.world().createObject("Coins earned").addComponent<Text>();
        GameObject& mark = scene.world().createObject("New best");
        mark.setActive(false);
        scene.run().coinsEarned = Ref<Text>(&earned);
        scene.run().newBestMark = Ref<GameObject>(&mark);
        scene.volume("Finish", {0, 0, 0}, {4, 4, 4}).addComponent<game::FinishTrigger>().AwardedScore = 250;
        GameObject& truck = scene.body("Truck", "Player", kOutside);
        scene.world().frame(0);
        scene.run().AddScore(40); // picked up on the way
        scene.advanceTo(7.5);
        place(truck, {0, 0, 0});
        scene.steps(1);
        // The 40 picked up on the way plus the award of 250; the 1000 already owned are left out.
        EXPECT_EQ(earned.text, "+290");
        EXPECT_EQ(mark.activeSelf(), c.newBest);
    }
}

// ---------------------------------------------------------------- awards

struct AwardCase {
    const char* name;
    const char* tag;
    // How many colliders the visitor carries, and so also how many entries the physics should
    // report.
    int colliders;
    game::AwardItem type;
    bool playAudio;
    int expectedScore;
    int expectedFuel;
    // Whether the pickup is gone afterwards; it also decides whether a chime can be expected.
    bool consumed;
};

TEST(CargoAwardTrigger, OnlyThePlayersTruckTakesAnAwardAndOnlyOnce) {
    using game::AwardItem;
    const AwardCase cases[] = {
        {"coins to the truck", "Player", 1, AwardItem::CoinAward, true, 100, 40, true},
        {"fuel to the truck", "Player", 1, AwardItem::FualAward, false, 0, 100, true},
        {"cargo takes nothing", "Item", 1, AwardItem::CoinAward, true, 0, 40, false},
        {"a truck of two colliders pays once", "Player", 2, AwardItem::CoinAward, false, 100, 40, true},
    };
    for (const AwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        CargoScene scene;
        scene.run().TotalFuel = 40;
        // With the fuel step this far off, a change from 40 can only come from the award.
        scene.run().FualInterval = 1000; // no burn during the test
        AudioSource& chime = scene.sound("Award sound");
        GameObject& pickup = scene.volume("Pickup", {0, 0, 0}, {2, 2, 2});
        auto& award = pickup.addComponent<game::AwardTrigger>();
        award.itemType = c.type;
        award.playAudio = c.playAudio;
        award.awardAudioSource = Ref<AudioSource>(&chime);
        // Turns false once the object is destroyed, so it can be asked after the step, when the
        // plain reference may no longer be used.
        const Ref<GameObject> pickupRef(&pickup);
        auto& log = pickup.addComponent<EnterLog>();
        // Shares ownership of the log, so that its entries can still be read after the pickup is
        // gone.
        const std::shared_ptr<Component> keepLog = log.shared_from_this(); // the award destroys its object

        GameObject& visitor = scene.body("Visitor", c.tag, kOutside);
        if (c.colliders == 2) {
            GameObject& cab = scene.world().createObject("Cab");
            cab.setParent(&visitor, false);
            cab.tag = c.tag; // collider parts carry the truck's tag
            cab.transform().setLocalPosition({0, 0, 0.5f});
            cab.addComponent<BoxCollider>().size = {1, 1, 1};
        }
        scene.world().frame(0);
        place(visitor, {0, 0, 0});
        scene.steps(1);

        // In the last case both colliders report an entry although the award is paid once, so the
        // guard lies in the trigger and not in the physics.
        EXPECT_EQ(log.enters.size(), static_cast<size_t>(c.colliders)) << "one entry per collider";
        EXPECT_EQ(scene.run().TotalScore, c.expectedScore);
        EXPECT_EQ(scene.run().TotalFuel, c.expectedFuel);
        EXPECT_EQ(static_cast<bool>(pickupRef), !c.consumed);
        // A chime needs both a taken award and the sound switched on: the fuel row is taken
        // silently, and the cargo row has sound on but takes nothing.
        EXPECT_EQ(chime.isPlaying(), c.consumed && c.playAudio);
        if (c.expectedScore != 0) {
            EXPECT_EQ(scene.scoreText().text, std::to_string(c.expectedScore));
        }
    }
}

} // namespace
