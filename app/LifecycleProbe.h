#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Registry;
}

namespace app {

// A small component for the engine's test scene: it walks through the lifecycle, runs a timed
// sequence of every wait kind, a delayed call, and switches a target object off and on.
class LifecycleProbe : public engine::Component {
public:
    float waitSeconds = 1;
    engine::Ref<engine::GameObject> toggled;

    int ticks = 0;
    int delayedCalls = 0;
    bool sequenceDone = false;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
    void Ping();
    engine::Routine Walk();
};

void registerLifecycleProbe(engine::Registry& registry);

} // namespace app
