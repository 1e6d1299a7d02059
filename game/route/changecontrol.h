#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace platform {
class CarController;
}

namespace game {

// The route bus's steering-mode button. `b` mirrors the mode the player chose; hidesteering
// forces the wheel off and flips `b`, so the next changeControl1 gives back the earlier mode.
class changecontrol : public engine::Component {
public:
    engine::Ref<engine::GameObject> player1; // the bus, found by its tag
    bool b = false;

    void start() override;
    // The button: flips `b` and puts the bus's steering-wheel mode to the new `b`.
    void changeControl1();
    // Takes the bus out of steering-wheel mode until the next changeControl1.
    void hidesteering();

    static void registerClass(engine::Registry& registry);

private:
    platform::CarController& carOf(engine::GameObject& bus) const;
};

} // namespace game
