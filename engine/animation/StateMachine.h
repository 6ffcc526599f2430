// The designer's description of an animation state machine: boolean parameters, states that play
// clips, and transitions between them. An Animator holds one inline or loads it as a named resource.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

struct AnimatorParameter {
    std::string name;
    bool value = false; // the value at the start and after a reset

    static void Fields(FieldList<AnimatorParameter>& f) {
        f.Add("name", &AnimatorParameter::name).Add("value", &AnimatorParameter::value);
    }
};

struct AnimatorState {
    std::string name;
    std::string clip; // resource name of the clip ("Animations/Walker Run"); empty: a state without motion
    float speed = 1;  // times the clip's own rate, on top of the animator's speed; 0 or more

    static void Fields(FieldList<AnimatorState>& f) {
        f.Add("name", &AnimatorState::name)
            .Add("clip", &AnimatorState::clip)
            .Add("speed", &AnimatorState::speed);
    }
};

// Holds when the parameter has the given value.
struct AnimatorCondition {
    std::string parameter;
    bool value = true;

    static void Fields(FieldList<AnimatorCondition>& f) {
        f.Add("parameter", &AnimatorCondition::parameter).Add("value", &AnimatorCondition::value);
    }
};

struct AnimatorTransition {
    std::string from; // a state's name, or "any" for every state
    std::string to;
    std::vector<AnimatorCondition> conditions; // all must hold
    // Without an exit time the transition is taken as soon as its conditions hold. With one it waits
    // for that point of the state's normalized time: below 1 in a looping clip, at that fraction of
    // every cycle; otherwise at that much of the state's time since it was entered (1 = one play-through).
    bool hasExitTime = false;
    float exitTime = 1;

    static void Fields(FieldList<AnimatorTransition>& f) {
        f.Add("from", &AnimatorTransition::from)
            .Add("to", &AnimatorTransition::to)
            .Add("conditions", &AnimatorTransition::conditions)
            .Add("hasExitTime", &AnimatorTransition::hasExitTime)
            .Add("exitTime", &AnimatorTransition::exitTime);
    }
};

struct StateMachine {
    std::vector<AnimatorParameter> parameters; // optional: names used by conditions exist anyway, false
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions; // checked in this order; the first that applies wins
    std::string defaultState;                    // empty: the first state

    static void Fields(FieldList<StateMachine>& f) {
        f.Add("parameters", &StateMachine::parameters)
            .Add("states", &StateMachine::states)
            .Add("transitions", &StateMachine::transitions)
            .Add("defaultState", &StateMachine::defaultState);
    }
};

} // namespace engine
