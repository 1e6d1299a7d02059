/*
 * Runs one route delivery from set-up to result. start takes a row of levelTable by the stored
 * level and places the bus, its load and the camera; update then counts timer down and refreshes
 * the steering button's picture. Trigger volumes drive the rest: the pick-up sets picked and
 * starts Deactivate, and the drop-off after it starts Wait, which shows the results and stores the
 * progress. Pausing and running out of time both stop game time and sound and hide the steering;
 * Resume or a fresh start sets time and sound going again.
 */
#include "game/route/GamePlay.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdRequests.h"
#include "game/menus/saved_state.h"
#include "game/route/changecontrol.h"
#include "platform/car/CarController.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr int kSkyCount = 10; // the draw is always 0..9, however many skies the scene lists
constexpr float kLoadingSeconds = 2;
constexpr float kDeliverySeconds = 2;
constexpr const char* kPickUpTag = "pickluggage";
constexpr const char* kDropOffTag = "dropluggage";

using Crates = std::array<GamePlay::ObjectRef GamePlay::*, 12>;
// Pointers to members let pickUp loop over the twelve separate fields. registerClass builds each
// field name from the position here, so the order must follow the numbers.
constexpr Crates kGroundCrates = {&GamePlay::GroundCrate1, &GamePlay::GroundCrate2, &GamePlay::GroundCrate3,
                                  &GamePlay::GroundCrate4, &GamePlay::GroundCrate5, &GamePlay::GroundCrate6,
                                  &GamePlay::GroundCrate7, &GamePlay::GroundCrate8, &GamePlay::GroundCrate9,
                                  &GamePlay::GroundCrate10, &GamePlay::GroundCrate11, &GamePlay::GroundCrate12};
// Used only to register the fields L1 to L12 by position; the root a level switches on comes from
// its row in levelTable.
constexpr Crates kLevelRoots = {&GamePlay::L1, &GamePlay::L2, &GamePlay::L3, &GamePlay::L4, &GamePlay::L5, &GamePlay::L6,
                                &GamePlay::L7, &GamePlay::L8, &GamePlay::L9, &GamePlay::L10, &GamePlay::L11, &GamePlay::L12};

// Guards the table lookup in start and the progress keys in Wait: 0 and 13 are refused, 1 and 12
// pass.
bool isLevel(int level) { return level >= 1 && level <= GamePlay::kLevelCount; }

} // namespace

// Level N is row N - 1, so rows must stay in level order. Each row names its root and load as
// pointers to members, which buildLevel applies to its own bus. The table is built once, on the
// first call.
const std::array<GamePlay::LevelStart, GamePlay::kLevelCount>& GamePlay::levelTable() {
    // Start points are in the play scene's world coordinates; levels 2/3, 6/7 and 11/12 share one.
    static const std::array<LevelStart, kLevelCount> table = {{
        {&GamePlay::L1, 70, {197.92f, 1.54f, 32.84f}, {0, -90, 0}, &GamePlay::Truckboxes},
        {&GamePlay::L2, 115, {341.48f, 7.33f, 293.79f}, {0, -120.5f, 0}, &GamePlay::truckblocks},
        {&GamePlay::L3, 125, {341.48f, 7.33f, 293.79f}, {0, -120.5f, 0}, &GamePlay::Truckcylinder},
        {&GamePlay::L4, 130, {507.45f, 11.62f, 306.72f}, {0, 378.291f, 0}, &GamePlay::truckblocks},
        {&GamePlay::L5, 80, {875.881f, 4.89f, 464.19f}, {0, 34.675f, 0}, &GamePlay::Truckwood},
        {&GamePlay::L6, 130, {528.33f, 6.56f, 488.07f}, {0, -43.314f, 0}, &GamePlay::Truckcement},
        {&GamePlay::L7, 100, {528.33f, 6.56f, 488.07f}, {0, -43.314f, 0}, &GamePlay::Truckboxes},
        {&GamePlay::L8, 160, {225.622f, 11.22f, 681.75f}, {0, 7.91f, -0.017f}, &GamePlay::Truckboxes},
        {&GamePlay::L9, 130, {114.65f, 12.38f, 868.29f}, {0, 275.438f, -0.014f}, &GamePlay::Truckcylinder},
        {&GamePlay::L10, 160, {794.59f, 1.79f, 723.81f}, {-1.168f, 348.667f, -0.013f}, &GamePlay::truckblocks},
        {&GamePlay::L11, 130, {697.46f, 11.29f, 704.5f}, {0, -52.32f, -0.013f}, &GamePlay::Truckwood},
        {&GamePlay::L12, 150, {697.46f, 11.29f, 704.5f}, {0, -52.32f, -0.013f}, &GamePlay::Truckcement},
    }};
    return table;
}

// ---------------------------------------------------------------- set-up

void GamePlay::start() {
    // A time-out or a pause left both at 0, and Restart reloads without touching them.
    world().time().setTimeScale(1);
    world().setMasterVolume(1);
    drawSky();
    // A number outside 1 to 12 builds nothing: the bus stays where the scene put it and the
    // countdown runs from the timer field's own value.
    const int level = world().prefs().getInt(saved_state::kLevels);
    if (isLevel(level)) buildLevel(levelTable()[level - 1]);
}

void GamePlay::drawSky() {
    const int index = world().randomRange(0, kSkyCount);
    // With four skies listed, draws 0 to 3 set one of them and draws 4 to 9 end here.
    if (index >= static_cast<int>(Skyboxes.size())) {
        // A scene with fewer skies keeps its own for this draw; the level still builds.
        engine::Log::warning("GamePlay on '" + gameObject().path() + "': no sky at index " + std::to_string(index) +
                             " (Skyboxes holds " + std::to_string(Skyboxes.size()) + ")");
        return;
    }
    world().setSky(Skyboxes[index]);
}

// Only switches things on: the roots and loads of other levels are left as the scene has them.
void GamePlay::buildLevel(const LevelStart& level) {
    (this->*level.root)->setActive(true);
    timer = level.countdown;
    // Kept because timer itself is counted down; showResults needs the starting value to work out
    // the time taken.
    countdownAtStart_ = timer;
    transform().setPosition(level.position);
    transform().setEulerAngles(level.eulerAngles);
    (this->*level.load)->setActive(true);
    // The rig copies the bus's pose, so this must follow the move above; done earlier, the camera
    // would start at the bus's old place.
    engine::Transform& rig = chaseCamera->transform();
    rig.setPosition(transform().position());
    rig.setEulerAngles(transform().eulerAngles());
}

// ---------------------------------------------------------------- every frame

void GamePlay::update() {
    // The countdown goes first, so it still advances in a frame where showSteeringImage throws for
    // a missing part.
    runCountdown();
    showSteeringImage();
}

void GamePlay::runCountdown() {
    // Everything below judges the already reduced value, so a single frame can both enter a new
    // colour band and end the run.
    timer -= world().time().deltaTime();
    // Exactly 30, exactly 10 and 0 or below fall in no band and leave the text as it was.
    if (timer > 30) showTime(engine::Color::blue());
    if (timer > 10 && timer < 30) showTime(engine::Color::yellow());
    // At 0.5 this writes a red number and timeOut clears it again in the same call, unless the
    // level-complete panel is up, in which case the number stays.
    if (timer > 0 && timer < 10) showTime(engine::Color::red());
    // Below 1 s, not at 0: the last number shown is 1. With time stopped this repeats every frame.
    if (timer < 1) timeOut();
}

void GamePlay::showTime(const engine::Color& color) {
    tme->text = engine::formatF0(timer);
    tme->color = color;
}

void GamePlay::timeOut() {
    // Once the level is won the countdown still runs out, but there is nothing left to lose:
    // the level-complete panel stays the one on screen, with its buttons.
    if (LevelComplete->activeSelf()) return;
    // Cleared here because the red band has just written to it in this frame, and would do so
    // again in each later one while timer stays between 0 and 1.
    tme->text.clear();
    world().setMasterVolume(0);
    steerControl().hidesteering();
    world().time().setTimeScale(0);
    endgame->setActive(true);
}

// Reads the car's mode anew every frame, so whatever changes the mode need not tell the button.
void GamePlay::showSteeringImage() {
    auto* car = getComponent<platform::CarController>();
    if (!car) throw engine::MissingReference("the bus has no car controller");
    auto* image = Steer->gameObject().getComponent<engine::Image>();
    if (!image) throw engine::MissingReference("the steering button '" + Steer->gameObject().path() + "' has no image");
    image->sprite = car->steeringWheelMode() ? arrows : steering;
}

// ---------------------------------------------------------------- luggage

void GamePlay::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& volume = other.gameObject();
    if (volume.compareTag(kPickUpTag)) pickUp(volume);
    // Reaching the drop-off without luggage does nothing and leaves its volume active, so the
    // player can come back to it after the pick-up.
    if (volume.compareTag(kDropOffTag) && picked) dropOff(volume);
}

// Holds the bus still while the loading panel shows. The crates on the ground vanish as truckcrate
// appears, and Deactivate later undoes the panel, the hidden steering and the kinematic body, but
// not the crates.
void GamePlay::pickUp(engine::GameObject& volume) {
    picked = true;
    volume.setActive(false); // each pick-up volume acts once
    truckcrate->setActive(true);
    loading->setActive(true);
    steerControl().hidesteering();
    rb->setKinematic(true);
    // The text must match the name given to routine() in registerClass, as must "Wait" in dropOff.
    startRoutine("Deactivate");
    for (auto crate : kGroundCrates) (this->*crate)->setActive(false);
}

// Stops the bus at once, but the level counts as delivered only when Wait resumes 2 s later. Wait
// does not release the body, so the bus stays held behind the level-complete panel.
void GamePlay::dropOff(engine::GameObject& volume) {
    rb->setKinematic(true);
    volume.setActive(false);
    startRoutine("Wait");
}

engine::Routine GamePlay::Deactivate() {
    co_await engine::WaitForSeconds{kLoadingSeconds};
    loading->setActive(false);
    steerControl().changeControl1(); // gives back the mode the pick-up suspended
    rb->setKinematic(false);
}

engine::Routine GamePlay::Wait() {
    co_await engine::WaitForSeconds{kDeliverySeconds};
    // From here on timeOut returns early, since it looks at this panel to tell whether the level
    // is won.
    LevelComplete->setActive(true);
    showResults();
    requestInterstitial(world());
    steerControl().hidesteering();
    const int level = world().prefs().getInt(saved_state::kLevels);
    if (isLevel(level)) {
        // Delivering level 3 stores "unlocked" under "levelslide4" and sets the flag "RouteDone3".
        // Level 12 writes "levelslide13", which opens no level here, though routeLevelDelivered
        // accepts it as a sign that 12 was delivered.
        world().prefs().setString(saved_state::levelslideKey(level + 1), saved_state::kUnlocked);
        saved_state::setFlag(world().prefs(), saved_state::routeDoneKey(level), true);
    }
}

void GamePlay::showResults() {
    auto* text = results.get();
    if (!text) return;
    const auto clock = [](float seconds) {
        // Fractions are dropped and negative times count as 0. On level 1 with 24.6 s left, the
        // time taken is 70 - 24.6 = 45.4, giving 0 min 45 s and 0 min 24 s, so the two can add up
        // to a second less than the countdown.
        const int whole = static_cast<int>(std::max(seconds, 0.0f));
        return engine::formatClock(whole / 60, whole % 60);
    };
    text->text = "Time taken " + clock(countdownAtStart_ - timer) + "   Time left " + clock(timer);
}

// ---------------------------------------------------------------- panel buttons

void GamePlay::pause() {
    world().time().setTimeScale(0);
    world().setMasterVolume(0);
    pausepannel->setActive(true);
    steerControl().hidesteering();
    requestInterstitial(world());
}

// Takes back what pause changed; changeControl1 is the counterpart of hidesteering there, as it is
// after loading.
void GamePlay::Resume() {
    world().time().setTimeScale(1);
    world().setMasterVolume(1);
    pausepannel->setActive(false);
    steerControl().changeControl1();
}

// The loaded scene restores time scale and volume at its own start.
void GamePlay::Restart() { world().loadScene("truckgame 1"); }
void GamePlay::MainMenu() { world().loadScene("MainMenu"); }
void GamePlay::Next() { world().loadScene("Level Selection"); }

// Looked up on each call and never null: a button without the component throws here, and the
// caller's remaining steps are skipped.
changecontrol& GamePlay::steerControl() const {
    auto* control = Steer->gameObject().getComponent<changecontrol>();
    if (!control)
        throw engine::MissingReference("the steering button '" + Steer->gameObject().path() + "' has no changecontrol");
    return *control;
}

// ---------------------------------------------------------------- registry

void GamePlay::registerClass(engine::Registry& registry) {
    auto builder = registry.add<GamePlay>("GamePlay");
    builder.field("rb", &GamePlay::rb)
        .field("loading", &GamePlay::loading)
        .field("truckcrate", &GamePlay::truckcrate)
        .field("LevelComplete", &GamePlay::LevelComplete)
        .field("endgame", &GamePlay::endgame);
    // Position 0 becomes "GroundCrate1". These names are how a scene's values find the fields, so
    // they must stay as they are.
    for (size_t i = 0; i < kGroundCrates.size(); ++i) builder.field("GroundCrate" + std::to_string(i + 1), kGroundCrates[i]);
    builder.field("Skyboxes", &GamePlay::Skyboxes)
        .field("Truckboxes", &GamePlay::Truckboxes)
        .field("Truckwood", &GamePlay::Truckwood)
        .field("Truckcement", &GamePlay::Truckcement)
        .field("Truckcylinder", &GamePlay::Truckcylinder)
        .field("truckblocks", &GamePlay::truckblocks);
    for (size_t i = 0; i < kLevelRoots.size(); ++i) builder.field("L" + std::to_string(i + 1), kLevelRoots[i]);
    builder.field("pausepannel", &GamePlay::pausepannel)
        .field("picked", &GamePlay::picked)
        .field("Steer", &GamePlay::Steer)
        .field("arrows", &GamePlay::arrows)
        .field("steering", &GamePlay::steering)
        .field("tme", &GamePlay::tme)
        .field("timer", &GamePlay::timer)
        .field("chaseCamera", &GamePlay::chaseCamera)
        .field("results", &GamePlay::results)
        .op("pause", &GamePlay::pause)
        .op("Resume", &GamePlay::Resume)
        .op("Restart", &GamePlay::Restart)
        .op("MainMenu", &GamePlay::MainMenu)
        .op("Next", &GamePlay::Next)
        .routine("Deactivate", &GamePlay::Deactivate)
        .routine("Wait", &GamePlay::Wait);
}

} // namespace game
