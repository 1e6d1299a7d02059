#pragma once
// The cargo play scene built in code: the run manager with its texts, fuel gauge, out-of-fuel
// panel and alarm, on a throw-away content folder that holds "MainLevel" (loaded first, so a
// retry reloads it) and "MainMenu". Physics runs for real; audio plays on a silent device.
// Nothing of the run starts before the first frame.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/saved_state.h"
#include "support/TempContent.h"

#include <cmath>
#include <memory>
#include <string>

namespace cargo_test {

using namespace engine;

inline constexpr char kPlayScene[] = "MainLevel";
inline constexpr char kMenuScene[] = "MainMenu";

class CargoScene {
public:
    explicit CargoScene(int storedCoins = 0, bool physics = true) : world_(options(content_.dir())) {
        for (const char* name : {kPlayScene, kMenuScene}) content_.scene(name, R"({"objects": []})");
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
        if (physics) installPhysics(world_);
        installAudio(world_, EngineConfig{});
        world_.loadSceneNow(kPlayScene);
        if (storedCoins != 0) world_.prefs().setInt(game::saved_state::kCoins, storedCoins);
        build();
    }

    World& world() { return world_; }
    PreferenceStore& prefs() { return world_.prefs(); }
    int storedCoins() { return prefs().getInt(game::saved_state::kCoins); }
    game::ItemManager& run() { return *run_; }
    Text& scoreText() { return *scoreText_; }
    Text& finishMenuText() { return *finishMenuText_; }
    Text& fuelText() { return *fuelText_; }
    Text& timerText() { return *timerText_; }
    Text& bestTime() { return *bestTime_; }
    Text& currentTime() { return *currentTime_; }
    Slider& gauge() { return *gauge_; }
    GameObject& outOfFuelPanel() { return *outOfFuelPanel_; }
    AudioSource& alarm() { return *alarm_; }

    double now() const { return world_.time().time(); }

    // Frames of 1/32 s (exact in binary, so a wait ends in the frame it names) until game time
    // reaches `gameSeconds`; the last frame is shortened to land on it. Needs time running.
    void advanceTo(double gameSeconds, float frameSeconds = 1.0f / 32) {
        while (now() < gameSeconds - 1e-6 && world_.time().timeScale() > 0) {
            const double remaining = (gameSeconds - now()) / world_.time().timeScale();
            world_.frame(static_cast<float>(std::fmin(frameSeconds, remaining)));
        }
    }
    void advanceBy(double gameSeconds) { advanceTo(now() + gameSeconds); }
    void frames(int count, float seconds = 1.0f / 32) {
        for (int i = 0; i < count; ++i) world_.frame(seconds);
    }

    // A sound that plays for a second, so "is playing" holds for a while after play.
    std::shared_ptr<AudioClip> tone() {
        auto clip = std::make_shared<AudioClip>();
        clip->pcm.samples.assign(22050, 4000);
        return clip;
    }
    AudioSource& sound(const std::string& name) {
        auto& source = world_.createObject(name).addComponent<AudioSource>();
        source.clip = tone();
        return source;
    }

    // A static trigger box, or a body without gravity that the test moves.
    GameObject& volume(const std::string& name, Vec3 position, Vec3 size) {
        GameObject& o = world_.createObject(name);
        o.transform().setPosition(position);
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    GameObject& body(const std::string& name, const std::string& tag, Vec3 position, bool kinematic = true) {
        GameObject& o = world_.createObject(name);
        o.tag = tag;
        o.transform().setPosition(position);
        auto& rb = o.addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.isKinematic = kinematic;
        o.addComponent<BoxCollider>().size = {1, 1, 1};
        return o;
    }
    // Physics steps of 0.02 s, one per frame.
    void steps(int count) { frames(count, 0.02f); }

private:
    static WorldOptions options(const std::string& dir) {
        WorldOptions o;
        o.contentDir = dir;
        return o;
    }
    Text& text(const std::string& name) { return world_.createObject(name).addComponent<Text>(); }

    void build() {
        GameObject& manager = world_.createObject("ItemManager");
        run_ = &manager.addComponent<game::ItemManager>();
        scoreText_ = &text("Score");
        finishMenuText_ = &text("Out of fuel score");
        fuelText_ = &text("Fuel");
        timerText_ = &text("Clock");
        bestTime_ = &text("Best time");
        currentTime_ = &text("Current time");
        gauge_ = &world_.createObject("Fuel gauge").addComponent<Slider>();
        gauge_->minValue = 0;
        gauge_->maxValue = 100;
        outOfFuelPanel_ = &world_.createObject("Out of fuel");
        outOfFuelPanel_->setActive(false);
        alarm_ = &sound("Alarm");

        game::ItemManager& r = *run_;
        r.ScoreText = Ref<Text>(scoreText_);
        r.FinishMenuText = Ref<Text>(finishMenuText_);
        r.FuelText = Ref<Text>(fuelText_);
        r.timerText = Ref<Text>(timerText_);
        r.bestTime = Ref<Text>(bestTime_);
        r.currentTime = Ref<Text>(currentTime_);
        r.FuelSlider = Ref<Slider>(gauge_);
        r.finishMenu = Ref<GameObject>(outOfFuelPanel_);
        r.Alarm = Ref<AudioSource>(alarm_);
    }

    testsupport::TempContent content_{{kPlayScene, kMenuScene}};
    World world_;
    game::ItemManager* run_ = nullptr;
    Text* scoreText_ = nullptr;
    Text* finishMenuText_ = nullptr;
    Text* fuelText_ = nullptr;
    Text* timerText_ = nullptr;
    Text* bestTime_ = nullptr;
    Text* currentTime_ = nullptr;
    Slider* gauge_ = nullptr;
    GameObject* outOfFuelPanel_ = nullptr;
    AudioSource* alarm_ = nullptr;
};

} // namespace cargo_test
