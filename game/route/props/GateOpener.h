#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Registry;
}

namespace game {

// The gate and fence family: a trigger volume on the road that, when the bus drives in, sets the
// boolean parameter "open" of the animation controller of each of its gates (one, or two for
// `opengate`). Nothing sets it back, so a gate opens once and stays open. The eighteen classes
// share this one implementation and differ only in their names and the names of their fields.
class GateOpener : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    ObjectRef firstGate;
    ObjectRef secondGate; // `opengate` only
    engine::Ref<engine::Animator> firstAnim;
    engine::Ref<engine::Animator> secondAnim;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

protected:
    bool drivesTwo_ = false; // `opengate`: both gates, the second as required as the first
};

// The names of one member of the family: its class, its gate field(s) and controller field(s).
struct GateClassNames {
    const char* className;
    const char* gateField;
    const char* animField;
    const char* secondGateField = nullptr;
    const char* secondAnimField = nullptr;
};

// Every member of the family, in the order they are registered.
const GateClassNames* gateClassNames(size_t& count);

// Registers the eighteen classes.
void registerGateClasses(engine::Registry& registry);

} // namespace game
