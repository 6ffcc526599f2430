// The component lifecycle and the frame order the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"

namespace {

using engine::Engine;

// Shared by the probes of all tests here and at namespace scope, so it is still there for whatever
// hooks run while a test's engine is torn down. Entries stay until AddProbe or an explicit clear
// drops them.
std::vector<std::string> journal;

// Turns each hook call into one "label.hook" line, so a test can compare the exact order of calls
// across several components in a single vector.
class Probe : public engine::Component {
public:
    std::string label = "p";
    int order = 0;
    // Runs inside the update hook, after that hook's own line is written, so whatever it triggers
    // is journalled behind "label.update". An empty function is skipped.
    std::function<void()> onUpdate;
    int ExecutionOrder() const override { return order; }
    void OnCreate() override { journal.push_back(label + ".create"); }
    void OnEnable() override { journal.push_back(label + ".enable"); }
    void OnDisable() override { journal.push_back(label + ".disable"); }
    void OnStart() override { journal.push_back(label + ".start"); }
    void OnUpdate() override {
        journal.push_back(label + ".update");
        if (onUpdate) onUpdate();
    }
    void OnLateUpdate() override { journal.push_back(label + ".late"); }
    void OnDestroy() override { journal.push_back(label + ".destroy"); }
};

// Empties the journal before adding, so afterwards it holds just what the add itself caused. Label
// and order are set before the hand-over because OnCreate can run inside AddComponent and needs
// the label. The object takes ownership; the returned reference is good for as long as the
// component lives.
Probe& AddProbe(engine::SceneObject& o, std::string label, int order = 0) {
    journal.clear();
    auto p = std::make_unique<Probe>();
    p->label = std::move(label);
    p->order = order;
    // Taken before the move, since p is null once AddComponent has been given the probe.
    Probe& ref = *p;
    o.AddComponent(std::move(p));
    return ref;
}

constexpr double kDt = 1.0 / 60.0;

TEST(Lifecycle, AddedToActiveObjectCreatesAtOnceAndStartsNextFrame) {
    Engine engine;
    auto& o = engine.CreateObject("o");
    AddProbe(o, "a");
    // No frame has run yet, so these two calls came from AddComponent itself.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
    journal.clear();
    engine.RunFrame(kDt);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update", "a.late"}));
}

TEST(Lifecycle, DeactivatedInTheSameCallCreatesButStartsOnlyWhenActiveAgain) {
    Engine engine;
    auto& o = engine.CreateObject("pooled");
    AddProbe(o, "z");
    o.SetActive(false);
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    // Two frames went by without a start line: a component on an inactive object is neither
    // started nor updated.
    EXPECT_EQ(journal, (std::vector<std::string>{"z.create", "z.enable", "z.disable"}));
    journal.clear();
    o.SetActive(true);
    engine.RunFrame(kDt);
    // Enabled a second time but not created again. The start that was still owed comes in the
    // first active frame, ahead of the update.
    EXPECT_EQ(journal, (std::vector<std::string>{"z.enable", "z.start", "z.update", "z.late"}));
}

TEST(Lifecycle, InactiveChildIsCreatedOnlyWhenFirstActive) {
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent.transform());
    child.SetActive(false);
    AddProbe(child, "c");
    // Adding to an inactive object calls no hook at all, not even create.
    EXPECT_TRUE(journal.empty());
    parent.SetActive(false);
    child.SetActive(true); // parent still inactive
    EXPECT_TRUE(journal.empty());
    // The child's own switch is already on, so activating the parent reaches down and makes the
    // child active for the first time. That is the moment of creation.
    parent.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.create", "c.enable"}));
}

TEST(Lifecycle, ComponentsMadeDuringUpdateStartInALaterFrame) {
    Engine engine;
    auto& o = engine.CreateObject("spawner");
    Probe& spawner = AddProbe(o, "s");
    // Gets the spawner's own start out of the way, so that it does not show up in the journals
    // compared below.
    engine.RunFrame(kDt);
    spawner.onUpdate = [&] {
        spawner.onUpdate = nullptr;
        auto& made = engine.CreateObject("made");
        auto p = std::make_unique<Probe>();
        p->label = "m";
        made.AddComponent(std::move(p));
    };
    journal.clear();
    engine.RunFrame(kDt);
    // Create and enable sit between s.update and s.late because AddComponent calls them on the
    // spot. The new component joins neither the running update pass nor the late pass of the same
    // frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"s.update", "m.create", "m.enable", "s.late"}));
    journal.clear();
    engine.RunFrame(kDt);
    // m.start comes before s.update although m was made last: pending starts run ahead of the
    // whole update pass, and the late pass begins after the last update.
    EXPECT_EQ(journal, (std::vector<std::string>{"m.start", "s.update", "m.update", "s.late", "m.late"}));
}

TEST(Lifecycle, ExecutionOrderRunsLowerFirstForStartAndUpdate) {
    Engine engine;
    auto& o = engine.CreateObject("o");
    // Added first on purpose: if hooks simply ran in the order of adding, "late" would lead and
    // the comparison would fail.
    AddProbe(o, "late", 0);
    auto early = std::make_unique<Probe>();
    early->label = "early";
    early->order = -100;
    o.AddComponent(std::move(early));
    journal.clear();
    engine.RunFrame(kDt);
    // Each pass finishes for both components before the next begins, and within a pass -100 goes
    // before 0.
    EXPECT_EQ(journal, (std::vector<std::string>{"early.start", "late.start", "early.update", "late.update",
                                                 "early.late", "late.late"}));
}

TEST(Lifecycle, DestructionWaitsForTheEndOfTheFrame) {
    Engine engine;
    auto& o = engine.CreateObject("doomed");
    Probe& p = AddProbe(o, "d");
    // These handles test false once their target is gone. The plain references o and p dangle
    // after the second frame and must not be used there.
    engine::Ref<engine::SceneObject> ref(o);
    engine::Ref<Probe> pref(p);
    engine.RunFrame(kDt);
    p.onUpdate = [&] {
        engine::Destroy(o);
        EXPECT_TRUE(ref); // still there for the rest of the frame
    };
    journal.clear();
    engine.RunFrame(kDt);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    // d.late still runs after Destroy was called in the update; disable and then destroy follow
    // when the frame's passes are over.
    EXPECT_EQ(journal, (std::vector<std::string>{"d.update", "d.late", "d.disable", "d.destroy"}));
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Engine engine;
    auto& o = engine.CreateObject("o");
    Probe& p = AddProbe(o, "x");
    engine::Destroy(p);
    engine.RunFrame(kDt);
    // Using o after the frame is part of the check: the object outlives its component and just no
    // longer finds it.
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    // Neither start nor update appears: a component destroyed before its first frame goes straight
    // from enabled to disabled and destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"x.create", "x.enable", "x.disable", "x.destroy"}));
}

// Switches made by a hook in the middle of the update pass: a component switched on ahead of the one
// running is updated in this pass, one behind it is not; switching one off skips it at once.
TEST(Lifecycle, SwitchesInTheMiddleOfAPassTakeEffectAtOnce) {
    // One row is one frame with four probes, p0 to p3, each on its own object and all with order
    // 0, so they update in the order they were made. The switch happens while p1 runs: p0 is then
    // behind it, p2 and p3 ahead.
    struct Case {
        const char* name;
        std::function<void(std::vector<Probe*>&)> beforeFrame; // after every probe has started
        std::function<void(std::vector<Probe*>&)> duringP1;    // inside p1's update
        // Labels in the order they updated. With p0, p1 and p2 switched off by p1, the first two
        // have already run, p2 is skipped and p3 must still get its turn, giving p0, p1, p3.
        std::vector<std::string> updates;
    };
    auto off = [](Probe* p) { p->SetEnabled(false); };
    auto on = [](Probe* p) { p->SetEnabled(true); };
    const Case cases[] = {
        {"a later one switched off", nullptr, [&](auto& p) { off(p[3]); }, {"p0", "p1", "p2"}},
        {"the running one switched off", nullptr, [&](auto& p) { off(p[1]); }, {"p0", "p1", "p2", "p3"}},
        {"an earlier one switched off", nullptr, [&](auto& p) { off(p[0]); }, {"p0", "p1", "p2", "p3"}},
        {"a later object deactivated",
         nullptr,
         [&](auto& p) { p[2]->sceneObject().SetActive(false); },
         {"p0", "p1", "p3"}},
        {"a later one switched off and on",
         nullptr,
         [&](auto& p) { off(p[3]), on(p[3]); },
         {"p0", "p1", "p2", "p3"}},
        {"an earlier one switched off and on",
         nullptr,
         [&](auto& p) { off(p[0]), on(p[0]); },
         {"p0", "p1", "p2", "p3"}},
        {"a later one switched on",
         [&](auto& p) { off(p[3]); },
         [&](auto& p) { on(p[3]); },
         {"p0", "p1", "p2", "p3"}},
        {"an earlier one switched on",
         [&](auto& p) { off(p[0]); },
         [&](auto& p) { on(p[0]); },
         {"p1", "p2", "p3"}},
        {"two earlier ones off, a later one off",
         nullptr,
         [&](auto& p) { off(p[0]), off(p[1]), off(p[2]); },
         {"p0", "p1", "p3"}},
    };
    for (const Case& c : cases) {
        Engine engine;
        std::vector<Probe*> probes;
        for (int i = 0; i < 4; ++i)
            probes.push_back(
                &AddProbe(engine.CreateObject("o" + std::to_string(i)), "p" + std::to_string(i)));
        // Starts all four, so the frame under test has no starts in it.
        engine.RunFrame(kDt);
        // Calling an empty std::function throws, and several rows leave this step null.
        if (c.beforeFrame) c.beforeFrame(probes);
        // Set after the first frame, or the switches would already happen there.
        probes[1]->onUpdate = [&] { c.duringP1(probes); };
        journal.clear();
        engine.RunFrame(kDt);
        std::vector<std::string> updates;
        // Labels contain no dot, so cutting at the first one gives the label back: "p3.update"
        // becomes "p3".
        for (const auto& line : journal)
            if (line.ends_with(".update")) updates.push_back(line.substr(0, line.find('.')));
        EXPECT_EQ(updates, c.updates) << c.name;
    }
}

// A class whose per-frame hook is not public (here protected) is still visited every frame.
TEST(Lifecycle, AProtectedUpdateHookRuns) {
    // Code outside the class cannot name Hidden::OnUpdate, so the engine has to find and call the
    // override without doing that. A virtual call through the base still reaches it.
    class Hidden : public engine::Component {
    public:
        int updates = 0;

    protected:
        void OnUpdate() override { ++updates; }
    };
    Engine engine;
    auto& made = engine.CreateObject("o").AddComponent<Hidden>();
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    // Two frames, two updates: the frame in which the component starts counts as well.
    EXPECT_EQ(made.updates, 2);
}

TEST(Frame, GameTimeIsCappedAndScaledRealTimeIsNot) {
    Engine engine;
    engine::Time::SetTimeScale(0.5f);
    engine.RunFrame(1.0);
    EXPECT_NEAR(engine.clock().realDelta, 1.0f, 1e-6);
    // The cap comes before the scale: 1 s is cut to 1/3 s and then halved to about 0.167. Scaling
    // first would give 0.5, cut to 0.333.
    EXPECT_NEAR(engine.clock().gameDelta, 0.5f / 3.0f, 1e-6);
    engine::Time::SetTimeScale(0);
    engine.RunFrame(kDt);
    EXPECT_EQ(engine.clock().gameDelta, 0.0f);
    // Real time adds up the uncapped frame lengths and goes on while the game stands still at
    // scale 0.
    EXPECT_NEAR(engine.clock().realTime, 1.0 + kDt, 1e-9);
}

class StepCounter : public engine::Component {
public:
    int steps = 0;
    void OnFixedUpdate() override {
        ++steps;
        // Inside a fixed step the delta is the step length, not the frame's 1/60 s.
        EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.02f);
    }
};

TEST(Frame, PhysicsStepsFollowGameTime) {
    Engine engine;
    auto& counter = engine.CreateObject("o").AddComponent<StepCounter>();
    // Game time is saved up until it covers a step: 0.0167 s after the first frame is too little,
    // 0.0333 s after the second pays for one step of 0.02 s.
    for (int i = 0; i < 60; ++i) engine.RunFrame(kDt);
    // One second of 1/60 s frames holds 50 steps of 0.02 s, none of them in the first frame, so the
    // component (started in that frame) takes part in every one.
    EXPECT_EQ(counter.steps, 50);
}

} // namespace

namespace {

TEST(Event, CallbacksAddedOrClearedWhileItRunsTakeEffectAfterIt) {
    engine::Event e;
    std::vector<int> ran;
    e.Add([&] {
        ran.push_back(1);
        e.Add([&] { ran.push_back(3); });
    });
    e.Add([&] {
        ran.push_back(2);
        e.Clear();
    });
    // The invocation keeps to the list it began with: 1 and 2 run, the callback added by the first
    // does not. The clear made by the second then also removes that added one, which leaves the
    // event empty.
    e.Invoke();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(e.Empty());
    e.Add([&] { ran.push_back(4); });
    e.Invoke();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
}

// A copy shares the callbacks it was made from (handing an event on allocates nothing) but is its own
// event: changing either leaves the other as it was, also while one of them runs.
TEST(Event, CopiesAreIndependentEventsThatShareTheirListUntilOneChanges) {
    std::vector<std::string> ran;
    engine::Event original;
    original.Add([&] { ran.push_back("a"); });
    engine::Event copy = original;
    copy.Add([&] { ran.push_back("b"); });
    engine::Event cleared = original;
    cleared.Clear();
    original.Invoke();
    copy.Invoke();
    cleared.Invoke();
    // The first "a" is from original, then "a" and "b" from copy; cleared adds nothing. Had the
    // copies changed the shared list in place, original would have run "b" or nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(original.Count(), 1u);
    EXPECT_EQ(copy.Count(), 2u);
    EXPECT_TRUE(cleared.Empty());

    // A callback that replaces the event it runs from: the running invocation ends the list it began
    // with, and the event holds the new list afterwards.
    ran.clear();
    engine::Event replacing;
    replacing.Add([&] {
        ran.push_back("first");
        // Takes the event off the list whose callback is running right now, so the invocation
        // itself has to keep that list alive until it is through.
        replacing = original;
    });
    replacing.Add([&] { ran.push_back("second"); });
    replacing.Invoke();
    replacing.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "a"}));
}

} // namespace
