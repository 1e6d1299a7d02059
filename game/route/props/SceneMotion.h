#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// Circles its object about the world's up axis through `cube1`, 20 degrees per second of game
// time (a bird round a tower, a sign round its post).
class rotatearound : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 20;
    engine::Ref<engine::GameObject> cube1;

    void update() override;
    static void registerClass(engine::Registry& registry);
};

// Switches `G1` on at start (a sign lit as the level begins).
class enableobjects : public engine::Component {
public:
    engine::Ref<engine::GameObject> G1;

    void start() override;
    static void registerClass(engine::Registry& registry);
};

} // namespace game
