#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Button;
class Collider;
class GameObject;
class Material;
class Registry;
class Rigidbody;
class Sprite;
class Text;
}

namespace game {

class changecontrol;

// The route-mode level controller on each bus of the play scene. At start it builds the level
// stored under "Levels"; then it runs the countdown, the luggage pick-up and drop-off, the level
// end with its unlock key, and the buttons of the pause and end panels.
class GamePlay : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    engine::Ref<engine::Rigidbody> rb;
    ObjectRef loading;
    ObjectRef truckcrate;
    ObjectRef LevelComplete;
    ObjectRef endgame;
    ObjectRef GroundCrate1, GroundCrate2, GroundCrate3, GroundCrate4, GroundCrate5, GroundCrate6;
    ObjectRef GroundCrate7, GroundCrate8, GroundCrate9, GroundCrate10, GroundCrate11, GroundCrate12;
    std::vector<std::shared_ptr<engine::Material>> Skyboxes;
    ObjectRef Truckboxes;
    ObjectRef Truckwood;
    ObjectRef Truckcement;
    ObjectRef Truckcylinder;
    ObjectRef truckblocks;
    ObjectRef L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12;
    ObjectRef pausepannel;
    bool picked = false;
    engine::Ref<engine::Button> Steer; // carries the changecontrol and the image
    std::shared_ptr<engine::Sprite> arrows;   // shown while the wheel steers
    std::shared_ptr<engine::Sprite> steering; // shown otherwise
    engine::Ref<engine::Text> tme;
    float timer = 60;
    ObjectRef chaseCamera;
    engine::Ref<engine::Text> results; // optional: the level-complete panel's time taken and time left

    // One row of the level catalogue: where level N starts and what it shows.
    struct LevelStart {
        ObjectRef GamePlay::*root;
        float countdown;
        engine::Vec3 position;
        engine::Vec3 eulerAngles; // applied as given: 378.291 stays 378.291
        ObjectRef GamePlay::*load;
    };
    static constexpr int kLevelCount = 12;
    static const std::array<LevelStart, kLevelCount>& levelTable();

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    // Panel buttons.
    void pause();
    void Resume();
    void Restart();
    void MainMenu();
    void Next();

    // Timed sequences, started by name.
    engine::Routine Deactivate(); // end of luggage loading
    engine::Routine Wait();       // level completion

    static void registerClass(engine::Registry& registry);

private:
    void drawSky();
    void buildLevel(const LevelStart& level);
    void runCountdown();
    void showTime(const engine::Color& color);
    void timeOut();
    void showSteeringImage();
    void showResults();
    void pickUp(engine::GameObject& volume);
    void dropOff(engine::GameObject& volume);
    changecontrol& steerControl() const;

    float countdownAtStart_ = 0;
};

} // namespace game
