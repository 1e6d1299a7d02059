/*
 * Implements a family of trigger components from one table of names. Registration instantiates a
 * GateClass for each table row and binds the row's field names to the shared GateOpener members.
 * At run time start looks up the gates' animators once and onTriggerEnter uses those stored
 * references, so start has to run first.
 */
#include "game/route/props/GateOpener.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldCodecImpl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

#include <array>
#include <utility>

namespace game {

namespace {

constexpr const char* kBusTag = "bus";
constexpr const char* kOpenParameter = "open";

// Classes and fields are registered under these strings. The numbers within a row need not match
// (class gate1 has the field gate12), so take each row as it stands. Rows of three names leave the
// second pair null, which marks a class with one gate.
constexpr std::array<GateClassNames, 18> kGateClasses = {{
    {"fence2", "gate2", "anim"},
    {"fence3", "gate3", "anim"},
    {"fence4", "gate4", "anim"},
    {"fence5", "gate5", "anim"},
    {"fence6", "gate6", "anim"},
    {"fence7", "gate7", "anim"},
    {"fence8", "gate8", "anim"},
    {"fence9", "gate9", "anim"},
    {"fence10open", "gate10", "anim"},
    {"fence11", "gate11", "anim"},
    {"fence12", "gate12", "anim"},
    {"gate", "gate1", "anim"},
    {"gate1", "gate12", "anim"},
    {"gate3", "gate13", "anim"},
    {"gate5", "gate15", "anim"},
    {"gate7", "gate17", "anim"},
    {"gate9", "gate19", "anim"},
    {"opengate", "gate1", "anim1", "gate2", "anim2"},
}};

// Each name gets a type of its own, so lookups by class tell the members apart.
template <size_t Index>
class GateClass final : public GateOpener {
public:
    GateClass() { drivesTwo_ = kGateClasses[Index].secondGateField != nullptr; }
};

template <size_t Index>
void registerOne(engine::Registry& registry) {
    const GateClassNames& names = kGateClasses[Index];
    auto builder = registry.add<GateClass<Index>>(names.className);
    builder.field(names.gateField, &GateOpener::firstGate).field(names.animField, &GateOpener::firstAnim);
    if (names.secondGateField)
        builder.field(names.secondGateField, &GateOpener::secondGate).field(names.secondAnimField, &GateOpener::secondAnim);
}

template <size_t... Index>
void registerAll(engine::Registry& registry, std::index_sequence<Index...>) {
    (registerOne<Index>(registry), ...);
}

engine::Ref<engine::Animator> controllerOf(const GateOpener::ObjectRef& gate) {
    // An unset gate gives an empty reference, so start gets past it and the gap matters only once
    // the bus arrives.
    if (!gate) return {};
    return engine::Ref<engine::Animator>(gate->getComponent<engine::Animator>());
}

} // namespace

void GateOpener::start() {
    // Replaces whatever animator was set through the registered field.
    firstAnim = controllerOf(firstGate);
    if (drivesTwo_) secondAnim = controllerOf(secondGate);
}

void GateOpener::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag(kBusTag)) return;
    firstAnim->SetBool(kOpenParameter, true);
    if (drivesTwo_) secondAnim->SetBool(kOpenParameter, true);
}

const GateClassNames* gateClassNames(size_t& count) {
    count = kGateClasses.size();
    return kGateClasses.data();
}

void registerGateClasses(engine::Registry& registry) { registerAll(registry, std::make_index_sequence<kGateClasses.size()>()); }

} // namespace game
