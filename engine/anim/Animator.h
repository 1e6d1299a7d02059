#pragma once
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {

class Registry;
class Transform;

enum class ParameterType { Bool, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0; // bools and triggers: non-zero is set
};

struct AnimatorState {
    std::string name;
    std::string clip; // empty: the state holds whatever pose it finds
    float speed = 1;
};

// What a transition asks of one parameter. Bools: IfTrue / IfFalse; floats: Greater / Less
// than `threshold`; triggers: Trigger (set, and consumed by the transition it fires).
enum class ConditionMode { IfTrue, IfFalse, Greater, Less, Trigger };

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::IfTrue;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from; // empty: from any other state
    std::string to;
    std::vector<TransitionCondition> conditions;
    // Fraction of the source clip that must have played first; negative: no such wait.
    float exitTime = -1;
};

// A state machine over keyframed clips, evaluated every frame on game time: the first
// transition (in data order) out of the current state whose conditions hold fires, then the
// state's clip advances and its tracks set the local transforms of the object and its children.
// Names in the data are resolved once, when the controller starts; what does not resolve is
// logged and left out.
class Animator : public Component {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; // empty: the first state
    float speed = 1;

    // Parameters by name; an unknown name or a wrong type logs a line and changes nothing.
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    const std::string& currentState() const;
    // Seconds the current state has played (scaled by the speeds).
    float stateTime() const { return elapsed_; }

    void awake() override;
    void update() override;

    static void describe(Registry& registry);

private:
    struct Binding {
        Transform* target = nullptr;
        const AnimationTrack* track = nullptr;
    };
    struct ResolvedCondition {
        int parameter = -1;
        ConditionMode mode = ConditionMode::IfTrue;
        float threshold = 0;
    };
    struct ResolvedTransition {
        int from = -1; // -1: any state
        int to = -1;
        float exitTime = -1;
        std::vector<ResolvedCondition> conditions;
    };
    struct ResolvedState {
        const AnimationClip* clip = nullptr;
        float speed = 1;
        std::vector<Binding> bindings;
    };

    void resolve();
    int parameterIndex(const std::string& name, ParameterType type, const char* caller) const;
    bool holds(const ResolvedTransition& transition) const;
    void enter(int state);
    void applyPose();

    std::vector<float> values_; // one per parameter
    std::vector<ResolvedState> resolvedStates_;
    std::vector<ResolvedTransition> resolvedTransitions_;
    int current_ = -1;
    float elapsed_ = 0;
};

} // namespace engine
