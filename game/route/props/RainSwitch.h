#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Collider;
class GameObject;
class Registry;
}

namespace game {

// The two rain switches on the bus's route: driving through `activraain` turns on rain entries
// 0, 1 and 2 (the falling rain, the darker sky and wet road, the rain's sound), `falserain`
// turns the same three off.
class RainSwitch : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> rain;

    void onTriggerEnter(engine::Collider& other) override;

protected:
    explicit RainSwitch(bool turnsOn) : turnsOn_(turnsOn) {}

private:
    bool turnsOn_;
};

class activraain final : public RainSwitch {
public:
    activraain() : RainSwitch(true) {}
};

class falserain final : public RainSwitch {
public:
    falserain() : RainSwitch(false) {}
};

void registerRainSwitches(engine::Registry& registry);

} // namespace game
