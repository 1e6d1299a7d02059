/*
 * Animates an object and its children through a state machine read from scene data. Resolving
 * turns the data's names into indices and pointers and enters the starting state; each update then
 * takes at most one transition, advances the clock and writes the clip's sampled values into the
 * bound transforms. Parameter values of every type are floats in one array, which the setters
 * write and the transition tests read. The resolved data points into the clip list, so a change to
 * the lists calls for resolving again.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/JsonMembers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/NamedEnum.h"

namespace engine {

using anim_data::member;
using anim_data::unknownKeys;

template <>
struct FieldCodec<ParameterType> : NamedEnumCodec<ParameterType, 3> {
    static constexpr Names names{{{"bool", ParameterType::Bool}, {"float", ParameterType::Float}, {"trigger", ParameterType::Trigger}}};
    static std::optional<std::string> read(const nlohmann::json& v, ParameterType& out, LoadContext&) {
        return NamedEnumCodec::read(v, out, names);
    }
};
template <>
struct FieldCodec<ConditionMode> : NamedEnumCodec<ConditionMode, 5> {
    static constexpr Names names{{{"true", ConditionMode::IfTrue}, {"false", ConditionMode::IfFalse}, {"greater", ConditionMode::Greater},
                                  {"less", ConditionMode::Less}, {"trigger", ConditionMode::Trigger}}};
    static std::optional<std::string> read(const nlohmann::json& v, ConditionMode& out, LoadContext&) {
        return NamedEnumCodec::read(v, out, names);
    }
};

// {"name": "open", "type": "bool", "default": 0}
template <>
struct FieldCodec<AnimatorParameter> {
    static std::string typeName() { return "animator parameter"; }
    static std::optional<std::string> read(const nlohmann::json& v, AnimatorParameter& out, LoadContext& ctx) {
        if (!v.is_object()) return detail::expected("parameter {name, type, default}", v);
        if (auto e = unknownKeys(v, {"name", "type", "default"})) return e;
        // Filled apart from the output, so a failed member leaves the caller's value untouched;
        // the readers below do the same.
        AnimatorParameter p;
        if (auto e = member(v, "name", p.name, ctx, true)) return e;
        if (auto e = member(v, "type", p.type, ctx, true)) return e;
        if (auto e = member(v, "default", p.defaultValue, ctx)) return e;
        out = std::move(p);
        return {};
    }
};
// {"name": "Opening", "clip": "open", "speed": 1}
template <>
struct FieldCodec<AnimatorState> {
    static std::string typeName() { return "animator state"; }
    static std::optional<std::string> read(const nlohmann::json& v, AnimatorState& out, LoadContext& ctx) {
        if (!v.is_object()) return detail::expected("state {name, clip, speed}", v);
        if (auto e = unknownKeys(v, {"name", "clip", "speed"})) return e;
        AnimatorState s;
        if (auto e = member(v, "name", s.name, ctx, true)) return e;
        if (auto e = member(v, "clip", s.clip, ctx)) return e;
        if (auto e = member(v, "speed", s.speed, ctx)) return e;
        out = std::move(s);
        return {};
    }
};
// {"parameter": "open", "mode": "true", "threshold": 0}
template <>
struct FieldCodec<TransitionCondition> {
    static std::string typeName() { return "transition condition"; }
    static std::optional<std::string> read(const nlohmann::json& v, TransitionCondition& out, LoadContext& ctx) {
        if (!v.is_object()) return detail::expected("condition {parameter, mode, threshold}", v);
        if (auto e = unknownKeys(v, {"parameter", "mode", "threshold"})) return e;
        TransitionCondition c;
        if (auto e = member(v, "parameter", c.parameter, ctx, true)) return e;
        if (auto e = member(v, "mode", c.mode, ctx, true)) return e;
        // Matters to "greater" and "less" alone; the other modes compare the value with zero.
        if (auto e = member(v, "threshold", c.threshold, ctx)) return e;
        out = std::move(c);
        return {};
    }
};
// {"from": "Closed", "to": "Opening", "conditions": [...], "exitTime": 1}; no "from": any state.
template <>
struct FieldCodec<AnimatorTransition> {
    static std::string typeName() { return "animator transition"; }
    static std::optional<std::string> read(const nlohmann::json& v, AnimatorTransition& out, LoadContext& ctx) {
        if (!v.is_object()) return detail::expected("transition {from, to, conditions, exitTime}", v);
        if (auto e = unknownKeys(v, {"from", "to", "conditions", "exitTime"})) return e;
        AnimatorTransition t;
        // State names are stored unchecked, since the list of states is not at hand here;
        // resolve() looks them up.
        if (auto e = member(v, "from", t.from, ctx)) return e;
        if (auto e = member(v, "to", t.to, ctx, true)) return e;
        if (auto e = member(v, "conditions", t.conditions, ctx)) return e;
        if (auto e = member(v, "exitTime", t.exitTime, ctx)) return e;
        out = std::move(t);
        return {};
    }
};

namespace {

const char* typeWord(ParameterType type) {
    switch (type) {
    case ParameterType::Bool: return "bool";
    case ParameterType::Float: return "float";
    case ParameterType::Trigger: return "trigger";
    }
    return "?";
}

// A condition's mode fixes the type its parameter must have, so "greater" on a bool is refused
// while resolving instead of being compared every frame.
ParameterType typeFor(ConditionMode mode) {
    switch (mode) {
    case ConditionMode::IfTrue:
    case ConditionMode::IfFalse: return ParameterType::Bool;
    case ConditionMode::Greater:
    case ConditionMode::Less: return ParameterType::Float;
    case ConditionMode::Trigger: return ParameterType::Trigger;
    }
    return ParameterType::Bool;
}

} // namespace

// ---------------------------------------------------------------- set-up

void Animator::awake() { resolve(); }

// Does the name lookups once, so that update() works with indices and pointers. Running it again
// rebuilds each list, puts the parameters back to their defaults and, if there are states,
// restarts from the default one.
void Animator::resolve() {
    const std::string who = "Animator on '" + gameObject().path() + "'";
    values_.clear();
    // values_[i] belongs to parameters[i], so an index from parameterIndex() serves both.
    for (const auto& p : parameters) values_.push_back(p.defaultValue);

    // The first state of that name wins; -1 means there is none.
    auto stateIndex = [&](const std::string& name) {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return static_cast<int>(i);
        return -1;
    };

    resolvedStates_.clear();
    for (const auto& state : states) {
        ResolvedState out;
        out.speed = state.speed;
        if (!state.clip.empty()) {
            // Keeps a pointer into clips, which must not be resized or replaced before the next
            // resolve(). If two clips share a name, the last one is taken.
            for (const auto& clip : clips)
                if (clip.name == state.clip) out.clip = &clip;
            if (!out.clip) Log::error(who + ": state '" + state.name + "' names no clip '" + state.clip + "'");
        }
        if (out.clip)
            for (const auto& track : out.clip->tracks) {
                Transform* target = track.path.empty() ? &transform() : nullptr;
                if (!target)
                    if (GameObject* child = gameObject().findChild(track.path)) target = &child->transform();
                // A missing child drops this track alone; the clip's other tracks still play.
                if (!target) {
                    Log::error(who + ": clip '" + out.clip->name + "' animates '" + track.path + "', which is not there");
                    continue;
                }
                out.bindings.push_back({target, &track});
            }
        // Added even without a clip, so that a state has the same index here as in states;
        // current_ is used for both.
        resolvedStates_.push_back(std::move(out));
    }

    resolvedTransitions_.clear();
    for (const auto& t : transitions) {
        ResolvedTransition out;
        out.from = t.from.empty() ? -1 : stateIndex(t.from);
        out.to = stateIndex(t.to);
        out.exitTime = t.exitTime;
        // A source of -1 means either "any state" or a failed lookup, so the name itself has to
        // tell them apart.
        bool usable = out.to >= 0 && (t.from.empty() || out.from >= 0);
        if (!usable) Log::error(who + ": the transition from '" + t.from + "' to '" + t.to + "' names a state that is not there");
        for (const auto& c : t.conditions) {
            const int index = parameterIndex(c.parameter, typeFor(c.mode), "a transition");
            // One bad condition drops the whole transition, because leaving out just the condition
            // would let it fire too easily. The loop goes on so that further bad conditions are
            // logged too; the -1 stored below is discarded with the transition.
            if (index < 0) usable = false;
            out.conditions.push_back({index, c.mode, c.threshold});
        }
        if (usable) resolvedTransitions_.push_back(std::move(out));
    }

    // With no name given, the first state is the default. An unknown name is logged and falls back
    // to that same state through the max below.
    const int first = defaultState.empty() ? 0 : stateIndex(defaultState);
    if (first < 0) Log::error(who + ": no default state '" + defaultState + "'");
    if (!states.empty()) enter(std::max(first, 0));
    // Sets the pose at time 0 right away instead of waiting for the first update().
    applyPose();
}

// Returns -1 after logging, with caller used just for the message. A name found with the wrong
// type ends the search, so a later parameter of the same name is not tried.
int Animator::parameterIndex(const std::string& name, ParameterType type, const char* caller) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name != name) continue;
        if (parameters[i].type == type) return static_cast<int>(i);
        Log::error("Animator on '" + gameObject().path() + "': " + caller + " uses '" + name + "' as a " + typeWord(type) +
                   ", but it is a " + typeWord(parameters[i].type));
        return -1;
    }
    Log::error("Animator on '" + gameObject().path() + "': " + caller + " uses '" + name + "', which is no parameter");
    return -1;
}

// ---------------------------------------------------------------- parameters

void Animator::SetBool(const std::string& name, bool value) {
    // resolve() sizes values_, so it must have run before any setter or getter. An unknown name is
    // logged and otherwise ignored.
    if (int i = parameterIndex(name, ParameterType::Bool, "SetBool"); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = parameterIndex(name, ParameterType::Float, "SetFloat"); i >= 0) values_[i] = value;
}
void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition that tests it is taken or ResetTrigger() clears it; setting it
    // twice before then counts once.
    if (int i = parameterIndex(name, ParameterType::Trigger, "SetTrigger"); i >= 0) values_[i] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = parameterIndex(name, ParameterType::Trigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}
bool Animator::GetBool(const std::string& name) const {
    const int i = parameterIndex(name, ParameterType::Bool, "GetBool");
    return i >= 0 && values_[i] != 0;
}
float Animator::GetFloat(const std::string& name) const {
    const int i = parameterIndex(name, ParameterType::Float, "GetFloat");
    return i >= 0 ? values_[i] : 0.0f;
}

const std::string& Animator::currentState() const {
    // Static, so the returned reference stays valid when there is no current state.
    static const std::string none;
    return current_ >= 0 ? states[current_].name : none;
}

// ---------------------------------------------------------------- every frame

bool Animator::holds(const ResolvedTransition& t) const {
    // A transition with a source needs that state to be current. One from any state is skipped
    // while its target is current, or a condition that stays true would restart the clip every
    // frame.
    if (t.from >= 0 ? t.from != current_ : t.to == current_) return false;
    if (t.exitTime >= 0) {
        const AnimationClip* clip = resolvedStates_[current_].clip;
        // exitTime counts clip lengths, not seconds: 1.8 s into a 1.2 s clip is 1.5, so a looping
        // clip can be made to run more than once. A state with no clip, or one of zero length,
        // counts as played once. A negative exitTime skips the test.
        const float played = clip && clip->length > 0 ? elapsed_ / clip->length : 1.0f;
        if (played < t.exitTime) return false;
    }
    // All conditions must hold; an empty list passes. The indices are valid because resolve()
    // dropped transitions with unknown parameters.
    for (const auto& c : t.conditions) {
        const float value = values_[c.parameter];
        switch (c.mode) {
        case ConditionMode::IfTrue:
        case ConditionMode::Trigger:
            if (value == 0) return false;
            break;
        case ConditionMode::IfFalse:
            if (value != 0) return false;
            break;
        case ConditionMode::Greater:
            // A value equal to the threshold fails both "greater" and "less".
            if (!(value > c.threshold)) return false;
            break;
        case ConditionMode::Less:
            if (!(value < c.threshold)) return false;
            break;
        }
    }
    return true;
}

void Animator::enter(int state) {
    current_ = state;
    // Time run past the old state's exit point is not carried over.
    elapsed_ = 0;
}

void Animator::update() {
    if (current_ < 0) return;
    // List order is priority: the first transition that holds is taken and the rest wait, so going
    // from A through B to C needs at least two updates.
    for (const auto& t : resolvedTransitions_) {
        if (!holds(t)) continue;
        // Clears just the triggers this transition tested; others stay pending.
        for (const auto& c : t.conditions)
            if (c.mode == ConditionMode::Trigger) values_[c.parameter] = 0; // a trigger fires once
        enter(t.to);
        break;
    }
    // Comes after the tests, so an exit time reached by this step is acted on in the next update,
    // while a state just entered already advances by this frame. A 0.02 s frame at speed 2 and
    // state speed 0.5 adds 0.02.
    elapsed_ += world().time().deltaTime() * speed * resolvedStates_[current_].speed;
    applyPose();
}

void Animator::applyPose() {
    if (current_ < 0) return;
    const ResolvedState& state = resolvedStates_[current_];
    // A state without a clip leaves the transforms as the previous state left them.
    if (!state.clip) return;
    const float time = state.clip->clipTime(elapsed_);
    for (const Binding& b : state.bindings) {
        const Vec3 value = b.track->sample(time);
        switch (b.track->property) {
        case TrackProperty::Position: b.target->setLocalPosition(value); break;
        case TrackProperty::Rotation: b.target->setLocalRotation(eulerToQuat(value)); break;
        case TrackProperty::Scale: b.target->setLocalScale(value); break;
        }
    }
}

// ---------------------------------------------------------------- registry

void Animator::describe(Registry& registry) {
    // These names are the keys scene data uses. The resolved lists and current values are not
    // fields; awake() builds them from these.
    registry.add<Animator>("Animator")
        .field("parameters", &Animator::parameters)
        .field("clips", &Animator::clips)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed);
}

} // namespace engine
