/*
 * Turns the described states, transitions and conditions into index-based lists on first use, then
 * plays and switches between them. Names and values are checked once, in that build, so the work
 * of a frame compares integers. Each frame, Advance alternates between taking transitions and
 * moving the playback on, until the frame's time is used up. Entering a state raises generation_,
 * which tells an advance still raising events that a handler has switched. Together with
 * parameterChanges_ it also shows when a search for condition transitions need not be repeated.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace engine {

void Animator::Fields(FieldList<Animator>& f) {
    f.Add("controller", &Animator::controller)
        .Inherit<StateMachine>()
        .Add("speed", &Animator::speed)
        .Add("keepStateOnDisable", &Animator::keepStateOnDisable);
}

void Animator::Report(const std::string& text, bool error) const {
    // Keyed by the text: pooled copies of one template (same names, same paths) report once.
    const std::string message = "Animator on '" + HierarchyPath(sceneObject()) + "': " + text;
    Engine::Current().GetService<AnimationSystem>().ReportOnce(message, message, error);
}

// Const queries can build too, as machine_ is mutable. The private helpers read machine_ directly
// instead, since Build calls some of them while the lists are still being filled.
Animator::Machine& Animator::Built() const {
    if (!machine_.built) Build();
    return machine_;
}

// The errors are kept with the machine, so each animator that builds from a shared record reports
// them under its own path.
struct Animator::ControllerRecord {
    std::shared_ptr<const json> document;
    StateMachine machine;
    std::vector<std::string> errors;
};

std::shared_ptr<const Animator::ControllerRecord> Animator::LoadController(std::string_view name,
                                                                           std::string& error) {
    // Kept beside the document it was read from: when the resources' cache is cleared (another content
    // root) the next load reads the new document.
    static std::map<std::string, std::shared_ptr<const ControllerRecord>, std::less<>> records;
    auto doc = Resources::LoadJson(name, &error);
    if (!doc) return nullptr;
    auto it = records.find(name);
    if (it == records.end()) it = records.emplace(std::string(name), nullptr).first;
    // Documents are compared by pointer. The record keeps its document alive, so a newer one
    // cannot turn up at the same address and pass for it.
    if (!it->second || it->second->document != doc) {
        auto record = std::make_shared<ControllerRecord>();
        record->document = doc;
        ReadRecord(*doc, record->machine, name, record->errors);
        it->second = std::move(record);
    }
    return it->second;
}

void Animator::OnBuilt() {
    // The description and its clips are read now, while the object is being made (the level's pool is
    // made before play), and the machine gets its room: the first frame it plays in allocates nothing.
    // It is still built on first use.
    const StateMachine* source = this;
    std::shared_ptr<const ControllerRecord> record;
    if (!controller.empty()) {
        std::string error;
        record = LoadController(controller, error);
        if (!record) return; // said when it is first used
        source = &record->machine;
    }
    // A condition may name an unlisted parameter, which Build then adds, so the room is for the
    // worst case: 2 parameters and 3 conditions reserve 5. For curves the largest clip counts, not
    // the sum, as one state plays at a time.
    std::size_t conditions = 0, curves = 0;
    for (const AnimatorTransition& t : source->transitions) conditions += t.conditions.size();
    for (const AnimatorState& s : source->states)
        if (!s.clip.empty())
            if (const auto clip = AnimationClip::Load(s.clip, nullptr))
                curves = std::max(curves, clip->curves.size());
    machine_.parameters.reserve(source->parameters.size() + conditions);
    machine_.states.reserve(source->states.size());
    machine_.transitions.reserve(source->transitions.size());
    machine_.conditions.reserve(conditions);
    machine_.playback.Reserve(curves);
}

void Animator::Build() const {
    // Emptied, not made afresh: the room made when the animator was created is kept.
    Machine& m = machine_;
    // Set before the work, so a description that cannot be read is tried once and not on every
    // call; Rebuild clears it.
    m.built = true;
    m.parameters.clear();
    m.states.clear();
    m.transitions.clear();
    m.conditions.clear();
    m.defaultState = 0;
    m.current = -1;
    m.playback.Clear();

    const StateMachine* source = this;
    std::shared_ptr<const ControllerRecord> record;
    if (!controller.empty()) {
        if (!states.empty() || !transitions.empty() || !parameters.empty() || !defaultState.empty())
            Report("has a controller and inline states; the controller '" + controller + "' is used", true);
        std::string error;
        record = LoadController(controller, error);
        if (!record) {
            Report(error, true);
            return;
        }
        for (const auto& e : record->errors) Report(e, true);
        source = &record->machine;
    }

    for (const AnimatorParameter& p : source->parameters) {
        if (p.name.empty())
            Report("a parameter has no name", true);
        else if (FindParameter(p.name) >= 0)
            Report("parameter '" + p.name + "' is listed twice", true);
        else
            m.parameters.push_back(Parameter{p.name, p.value, p.value});
    }

    // Gives indexes into the built list, which differ from the description's once a bad state was
    // skipped: with "any", "Idle" and "Run" listed, Run is 1.
    auto findState = [&m](std::string_view name) {
        for (std::size_t i = 0; i < m.states.size(); ++i)
            if (m.states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    for (const AnimatorState& s : source->states) {
        if (s.name.empty() || s.name == "any") {
            Report(s.name.empty() ? "a state has no name" : "'any' cannot name a state; it means every state",
                   true);
            continue;
        }
        if (findState(s.name) >= 0) {
            Report("state '" + s.name + "' is listed twice; the first is used", true);
            continue;
        }
        State state{s.name, nullptr, s.speed};
        if (!std::isfinite(s.speed) || s.speed < 0) {
            Report("state '" + s.name + "': speed must be 0 or more; 0 is used", true);
            state.speed = 0;
        }
        if (!s.clip.empty()) {
            std::string error;
            state.clip = AnimationClip::Load(s.clip, &error);
            if (!state.clip) Report("state '" + s.name + "': " + error + "; the state plays nothing", true);
        }
        m.states.push_back(std::move(state));
    }

    for (std::size_t i = 0; i < source->transitions.size(); ++i) {
        const AnimatorTransition& t = source->transitions[i];
        auto where = [&] {
            return "transition " + std::to_string(i) + " (" + t.from + " -> " + t.to + "): ";
        };
        // In from, -1 stands both for "any" and for a name not found, so the check below looks at
        // t.from as well.
        Transition out{t.from == "any" ? -1 : findState(t.from),
                       findState(t.to),
                       m.conditions.size(),
                       0,
                       t.hasExitTime,
                       t.exitTime};
        bool ok = true;
        if (t.from != "any" && out.from < 0) {
            Report(where() + "no state '" + t.from + "' to leave", true);
            ok = false;
        }
        if (out.to < 0) {
            Report(where() + "no state '" + t.to + "' to enter", true);
            ok = false;
        }
        if (t.hasExitTime && (!std::isfinite(t.exitTime) || t.exitTime < 0)) {
            Report(where() + "the exit time must be 0 or more", true);
            ok = false;
        }
        if (!t.hasExitTime && t.conditions.empty()) {
            Report(where() + "needs a condition or an exit time; it would be taken at once, every time",
                   true);
            ok = false;
        }
        // A refused transition leaves its conditions in the list, unused. The next one starts at
        // the list's size, so its range stays right: if the first transition leaves 2 behind, the
        // second begins at 2.
        for (const AnimatorCondition& c : t.conditions) {
            if (c.parameter.empty()) {
                Report(where() + "a condition names no parameter", true);
                ok = false;
                continue;
            }
            int p = FindParameter(c.parameter);
            if (p < 0) { // a parameter a condition names exists, false at the start
                m.parameters.push_back(Parameter{c.parameter, false, false});
                p = static_cast<int>(m.parameters.size()) - 1;
            }
            m.conditions.push_back(Condition{p, c.value});
            ++out.conditionCount;
        }
        if (ok) m.transitions.push_back(std::move(out));
    }

    // current stays -1 here, which the queries and Advance take as playing nothing.
    if (m.states.empty()) {
        Report("has no states; it plays nothing", true);
        return;
    }
    if (!source->defaultState.empty()) {
        m.defaultState = findState(source->defaultState);
        if (m.defaultState < 0) {
            Report("no default state '" + source->defaultState + "'; '" + m.states.front().name + "' is used",
                   true);
            m.defaultState = 0;
        }
    }
    Enter(m.defaultState);
}

// The index must be valid. Entering the state already playing restarts it from time 0. The pose is
// not set here but by the next AdvanceTo.
void Animator::Enter(int state) const {
    machine_.current = state;
    machine_.playback.Start(machine_.states[state].clip, transform());
    ++generation_;
}

int Animator::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < machine_.parameters.size(); ++i)
        if (machine_.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    Built();
    const int p = FindParameter(name);
    if (p < 0) {
        Report("no parameter '" + std::string(name) + "'", false);
        return;
    }
    // An equal value leaves the counter alone, so setting the same value every frame does not
    // bring back the transition search.
    if (machine_.parameters[p].value == value) return;
    machine_.parameters[p].value = value;
    ++parameterChanges_;
}

bool Animator::GetBool(std::string_view name) const {
    Built();
    const int p = FindParameter(name);
    return p >= 0 && machine_.parameters[p].value;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    const Machine& m = Built();
    return m.current < 0 ? none : m.states[m.current].name;
}

double Animator::NormalizedTime() const {
    const Machine& m = Built();
    return m.current < 0 ? 0.0 : m.playback.Time() / m.playback.Length();
}

double Animator::StateTime() const {
    const Machine& m = Built();
    return m.current < 0 ? 0.0 : m.playback.Time();
}

bool Animator::Valid() const {
    return !Built().states.empty();
}

void Animator::Play(std::string_view state) {
    Machine& m = Built();
    for (std::size_t i = 0; i < m.states.size(); ++i)
        if (m.states[i].name == state) {
            Enter(static_cast<int>(i));
            return;
        }
    Report("no state '" + std::string(state) + "' to play", false);
}

void Animator::Reset() {
    Machine& m = Built();
    for (auto& p : m.parameters) p.value = p.start;
    ++parameterChanges_;
    if (!m.states.empty()) Enter(m.defaultState);
}

// Clears built with everything else, so the next use reads the description again. The new
// generation_ ends an advance whose handler called this and makes the remembered search result
// stale.
void Animator::Rebuild() {
    machine_ = Machine{};
    ++generation_;
}

// No conditions counts as true; Build lets such a transition through only with an exit time, which
// then decides alone.
bool Animator::ConditionsHold(const Transition& t) const {
    for (std::size_t k = 0; k < t.conditionCount; ++k) {
        const Condition& c = machine_.conditions[t.firstCondition + k];
        if (machine_.parameters[c.parameter].value != c.value) return false;
    }
    return true;
}

// The first match in the description's order wins, so that order is the priority when several hold
// at once.
const Animator::Transition* Animator::FindConditionTransition() const {
    const int current = machine_.current;
    for (const Transition& t : machine_.transitions) {
        if (t.hasExitTime || (t.from != -1 && t.from != current)) continue;
        // Into the playing state only at an exit time: "any" would otherwise restart it every frame.
        if (t.to == current) continue;
        if (ConditionsHold(t)) return &t;
    }
    return nullptr;
}

// Finds the earliest exit between from and to, both in clip seconds, among transitions whose
// conditions hold now; at equal times the one listed first stays. `at` is written only when one is
// found.
const Animator::Transition* Animator::FindExitTransition(double from, double to, double& at) const {
    const ClipPlayback& p = machine_.playback;
    const double length = p.Length();
    const double n0 = from / length;
    const Transition* best = nullptr;
    for (const Transition& t : machine_.transitions) {
        if (!t.hasExitTime || (t.from != -1 && t.from != machine_.current) || !ConditionsHold(t)) continue;
        double point; // normalized
        // Below 1 on a looping clip, the exit time comes round in every cycle and the next one is
        // taken: exit time 0.25 at n0 2.5 gives ceil(2.25) + 0.25 = 3.25. Otherwise it counts once
        // from the state's entry, so 1.5 at n0 2 gives 2.
        if (p.Loops() && t.exitTime < 1)
            point = std::max(0.0, std::ceil(n0 - t.exitTime)) + t.exitTime;
        else
            point = std::max<double>(t.exitTime, n0); // already passed: leave now
        // Rounding in the division and multiplication could land just before from, and the
        // playback never goes back.
        const double time = std::max(point * length, from);
        if (time > to) continue;
        if (!best || time < at) {
            best = &t;
            at = time;
        }
    }
    return best;
}

// Each round takes a condition transition if there is one, otherwise plays up to the next exit
// time or the end of the frame. Condition transitions are taken even when no time passes.
void Animator::Advance(float seconds) {
    Machine& m = Built();
    if (m.current < 0) return;
    double remaining = static_cast<double>(seconds) * std::max(0.0f, std::isfinite(speed) ? speed : 0.0f);
    for (int switches = 0;;) {
        // Condition transitions depend only on the state and the parameters: unchanged since a search
        // that found none, there is none.
        const bool searched =
            noSwitchKnown_ && noSwitchGeneration_ == generation_ && noSwitchParameters_ == parameterChanges_;
        if (const Transition* t = searched ? nullptr : FindConditionTransition()) {
            if (++switches > kMaxSwitchesPerAdvance) break;
            Enter(t->to);
            continue;
        }
        // Recorded before events are raised, so a parameter changed by a handler makes this stale
        // and the next advance searches again.
        noSwitchKnown_ = true;
        noSwitchGeneration_ = generation_;
        noSwitchParameters_ = parameterChanges_;
        const double rate = m.states[m.current].speed;
        const double from = m.playback.Time();
        const double to = from + remaining * rate;
        double exitAt = to;
        const Transition* exit = FindExitTransition(from, to, exitAt);
        const unsigned generation = generation_;
        const bool playing = m.playback.AdvanceTo(exit ? exitAt : to, sceneObject(), [this, generation] {
            return generation_ == generation && IsActiveAndEnabled();
        });
        // After a Rebuild in a handler playing is false, so exit, which pointed into the list
        // thrown away, is not followed.
        if (!playing || !exit) return;
        // Dividing by the rate turns clip time back into frame time. With 0.5 remaining, rate 2
        // and an exit 0.4 ahead, 0.2 is used and the next state gets 0.3. At rate 0 no clip time
        // passes, so all of it is carried over.
        if (rate > 0) remaining = std::max(0.0, remaining - (exitAt - from) / rate);
        if (++switches > kMaxSwitchesPerAdvance) break;
        Enter(exit->to);
    }
    // Transitions that keep taking each other without time passing: the rest of this frame is dropped.
    Report("switched state more than " + std::to_string(kMaxSwitchesPerAdvance) +
               " times in one frame; check transitions that keep taking each other",
           false);
}

void Animator::OnEnable() {
    JoinSystem();
    // The first enabling resets nothing, so parameters set before it survive. An unbuilt machine
    // is left alone, as its first use starts it from the default state anyway.
    if (wasDisabled_ && !keepStateOnDisable && machine_.built) Reset();
}

void Animator::OnDisable() {
    LeaveSystem();
    wasDisabled_ = true;
}

void Animator::OnDestroy() {
    LeaveSystem();
}

} // namespace engine
