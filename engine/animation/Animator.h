// An animation state machine on a model: plays the clip of its current state and switches states when
// the transitions' boolean parameters say so.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/animation/StateMachine.h"

namespace engine {

// The clips' curves move this object and its descendants; their events are raised on this object.
// The description is inline (the StateMachine fields) or the named resource `controller`. It is read on
// first use; code that changes it afterwards calls Rebuild. A disabled animator does not advance and
// raises no events; enabled again, it starts over from its default state with its parameters' start
// values unless `keepStateOnDisable`.
class Animator : public AnimationComponent, public StateMachine {
public:
    std::string controller; // resource name of a state machine ("Animators/Walker"); empty: inline
    float speed = 1;        // playback speed of the whole machine; below 0 counts as 0
    bool keepStateOnDisable = false;

    static void Fields(FieldList<Animator>& f);

    // Unknown names are reported once and change nothing (GetBool reads false).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Empty when the machine has no valid state.
    const std::string& CurrentStateName() const;
    // Time in the current state, in play-throughs of its clip: 2.25 is a quarter into the third cycle
    // of a looping clip; a clip that does not loop holds its last pose from 1 on.
    double NormalizedTime() const;
    // Seconds of clip time since the current state was entered.
    double StateTime() const;

    // Jumps to a state at its start (no transition needed). Unknown names are reported once.
    void Play(std::string_view state);
    // Back to the default state, parameters at their start values.
    void Reset();
    // Reads the description again on next use (after code changed the fields).
    void Rebuild();
    // The description was read and has at least one state.
    bool Valid() const;

    void Advance(float seconds) override;

protected:
    void OnBuilt() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Parameter {
        std::string name;
        bool start = false;
        bool value = false;
    };
    struct Condition {
        int parameter;
        bool value;
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip; // null: counts time, moves nothing
        float speed = 1;
    };
    struct Transition {
        int from; // -1: any state
        int to;
        std::size_t firstCondition, conditionCount; // in Machine::conditions
        bool hasExitTime;
        float exitTime;
    };
    // What the description becomes once read.
    struct Machine {
        bool built = false;
        std::vector<Parameter> parameters;
        std::vector<State> states;
        std::vector<Transition> transitions;
        std::vector<Condition> conditions; // the transitions' conditions, one transition after another
        int defaultState = 0;
        int current = -1;
        ClipPlayback playback;
    };
    static constexpr int kMaxSwitchesPerAdvance = 16;

    Machine& Built() const;
    void Build() const;
    // The state machine record of a controller resource, read once per document; null with the reason.
    struct ControllerRecord;
    static std::shared_ptr<const ControllerRecord> LoadController(std::string_view name, std::string& error);
    void Enter(int state) const;
    int FindParameter(std::string_view name) const;
    bool ConditionsHold(const Transition& t) const;
    const Transition* FindConditionTransition() const;
    const Transition* FindExitTransition(double from, double to, double& at) const;
    void Report(const std::string& text, bool error) const;

    mutable Machine machine_;
    mutable unsigned generation_ = 0; // changes whenever a state is entered: handlers can see it
    unsigned parameterChanges_ = 0;   // changes whenever a parameter's value does
    // The state (by generation) and parameter values at which no condition transition was found: the
    // search is not made again until one of them changes.
    bool noSwitchKnown_ = false;
    unsigned noSwitchGeneration_ = 0, noSwitchParameters_ = 0;
    bool wasDisabled_ = false;
};

} // namespace engine
