/*
 * Checks how an Animator chooses states from bool parameters and exit times, advances the current
 * state's clip and raises the clip's events. Tests write clips as resource files, fill the
 * component's states and transitions, then run frames and compare the state name, the state time
 * and the events an EventRecorder noted. Frame counts mostly stop one frame short of or past an
 * event, so that summed 1/60 s steps cannot tip a result. Tables replaced or edited in the
 * ZombieAnimator tests are followed by Rebuild, while the animator's own speed is set directly.
 * The last group covers mistakes in the description and a state machine loaded from resources.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "engine/animation/AnimationComponents.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace {

using animtest::EventClip;
using animtest::EventRecorder;
using animtest::json;
using engine::Animator;
using engine::AnimatorTransition;

// A zombie's body: standing (no parameter set), running, attacking. The attack clip hurts at 0.5 s of
// each 1 s cycle.
class ZombieAnimator : public animtest::AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        WriteResource("Animations/Run", EventClip(1, true, {}));
        WriteResource("Animations/Attack", EventClip(1, true, {{0.5, "Damage"}, {0.9, "ChangeAttack"}}));
        model = &engine.CreateObject("Zombie1");
        recorder = &model->AddComponent<EventRecorder>();
        recorder->Listen("Damage");
        recorder->Listen("ChangeAttack");
        animator = &model->AddComponent<Animator>();
        // The order matters: "Idle" comes first and so is the default state, and the speed test
        // reaches "Attack" as states[2]. The third value is the state's speed, and an empty clip
        // name gives a state without a clip.
        animator->states = {
            {"Idle", "", 1}, {"Run", "Animations/Run", 1}, {"Attack", "Animations/Attack", 1}};
        // Each target asks for a different pair of values, so at most one transition applies at a
        // time, and none when both are true. A transition from "any" keeps holding after it was
        // taken; it must not enter its own state again, or the attack clip would restart each
        // frame and never reach its event at 0.5 s. The parameters list stays empty, so "Run" and
        // "Attack" are known from these conditions alone.
        animator->transitions = {
            {"any", "Run", {{"Run", true}, {"Attack", false}}},
            {"any", "Attack", {{"Attack", true}, {"Run", false}}},
            {"any", "Idle", {{"Run", false}, {"Attack", false}}},
        };
    }
    // Run is cleared as well because the transition to "Attack" asks for both values. The frame
    // that follows also moves the new clip by its full length: two frames of 0.25 s reach the
    // event at 0.5 s.
    void Attack() {
        animator->SetBool("Run", false);
        animator->SetBool("Attack", true);
    }

    engine::SceneObject* model = nullptr;
    EventRecorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST_F(ZombieAnimator, BoolParametersSwitchStates) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle"); // the first state when no default is named
    struct Step {
        bool run, attack;
        const char* expected;
    };
    const Step steps[] = {
        {true, false, "Run"},   {false, true, "Attack"}, // "Run" -> "Attack"
        {true, true, "Attack"},                          // neither transition applies: the state stays
        {false, false, "Idle"}, {false, true, "Attack"}, {true, false, "Run"}, {false, false, "Idle"},
    };
    for (const auto& s : steps) {
        animator->SetBool("Run", s.run);
        animator->SetBool("Attack", s.attack);
        RunFrames(1);
        EXPECT_EQ(animator->CurrentStateName(), s.expected) << "Run=" << s.run << " Attack=" << s.attack;
        EXPECT_EQ(animator->GetBool("Run"), s.run);
    }
}

TEST_F(ZombieAnimator, TransitionFromANamedStateIsOnlyTakenThere) {
    // With only "Attack" set, the first transition's condition holds but the machine is not in
    // "Run", so nothing happens. Setting "Run" opens the way out of "Idle", and the second switch
    // follows in the same frame because "Attack" is still true.
    animator->transitions = {{"Run", "Attack", {{"Attack", true}}}, {"Idle", "Run", {{"Run", true}}}};
    animator->Rebuild();
    animator->SetBool("Attack", true);
    RunFrames(3);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetBool("Run", true);
    RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Attack"); // Idle -> Run -> Attack within the frame
}

TEST_F(ZombieAnimator, AttackEventsFireOncePerCycleAtThePlaybackSpeed) {
    struct Case {
        float speed;      // the animator's
        float stateSpeed; // the attack state's
        int frames;       // at 60 per second
        int damage;
    };
    const Case cases[] = {
        {1, 1, 29, 0},    {1, 1, 31, 1},    {1, 1, 60, 1},    {1, 1, 91, 2}, {2, 1, 60, 2},  {1, 2, 60, 2},
        {0.5f, 1, 59, 0}, {0.5f, 1, 61, 1}, {0.5f, 2, 60, 1}, {3, 1, 60, 3}, {0, 1, 120, 0}, {-1, 1, 60, 0},
    };
    for (const auto& c : cases) {
        animator->states[2].speed = c.stateSpeed;
        // The state speed belongs to the states table, which Rebuild reads again.
        animator->Rebuild();
        animator->speed = c.speed;
        // The recorder is shared by all cases, so its names are emptied for each count to cover
        // one case only.
        recorder->names.clear();
        Attack();
        RunFrames(c.frames);
        EXPECT_EQ(recorder->Count("Damage"), c.damage)
            << "speed " << c.speed << " x " << c.stateSpeed << ", " << c.frames << " frames";
        // ChangeAttack at 0.9 of each cycle follows each Damage at 0.5 in order.
        for (std::size_t i = 1; i < recorder->names.size(); ++i)
            EXPECT_NE(recorder->names[i], recorder->names[i - 1]) << "events out of order";
    }
}

TEST_F(ZombieAnimator, EventFiresInTheFrameItsTimeIsPassed) {
    animator->speed = 2;
    Attack();
    const double start = engine.clock().gameTime;
    // Two seconds at twice the rate are four clip seconds, with Damage due at 0.5, 1.5, 2.5 and
    // 3.5.
    RunFrames(120);
    ASSERT_EQ(recorder->Count("Damage"), 4);
    for (int k = 0; k < 4; ++k) {
        const double due = start + (0.5 + k) / 2; // clip time 0.5, 1.5, ... at twice the rate
        // Damage and ChangeAttack alternate, so entry 2 * k of times is the k-th Damage. For k = 1
        // it is due 0.75 s after the start, and the recorded clock time must lie no more than one
        // frame later. The small allowance absorbs rounding in the summed clock.
        EXPECT_GE(recorder->times[2 * k] + 1e-9, due) << k;
        EXPECT_LT(recorder->times[2 * k], due + animtest::kFrame) << k;
    }
}

TEST_F(ZombieAnimator, DisabledAnimatorNeitherMovesNorRaisesEvents) {
    Attack();
    // Clip time 1/3 is short of Damage at 0.5, so an event noted later could only come from time
    // passing while disabled.
    RunFrames(20);
    const double stateTime = animator->StateTime();
    animator->SetEnabled(false);
    RunFrames(120);
    EXPECT_EQ(recorder->names.size(), 0u);
    EXPECT_EQ(animator->StateTime(), stateTime);

    // Enabled again, it starts over from its default state with the parameters' start values.
    animator->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Attack"));
}

TEST_F(ZombieAnimator, KeepStateOnDisableResumesWhereItStopped) {
    animator->keepStateOnDisable = true;
    Attack();
    RunFrames(20); // clip time 1/3
    // This goes through the object's active flag instead of the component's enabled flag. The 20
    // frames before the pause and the 9 after it make 29, or 0.483 s, still short of Damage; a
    // clip that had started over would need 30 frames after the pause.
    model->SetActive(false);
    RunFrames(120);
    EXPECT_EQ(recorder->names.size(), 0u);
    model->SetActive(true);
    RunFrames(9);
    EXPECT_EQ(recorder->Count("Damage"), 0);
    RunFrames(2); // 31 frames of play in all
    EXPECT_EQ(recorder->Count("Damage"), 1);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
}

TEST_F(ZombieAnimator, OneLongFrameRaisesEveryCycleItPassesInOrder) {
    // Replaces the clip file written in SetUp before any frame has played it.
    WriteResource("Animations/Attack", EventClip(1, true, {{0.2, "A"}, {0.8, "B"}, {1.0, "End"}}));
    for (const char* e : {"A", "B", "End"}) recorder->Listen(e);
    animator->speed = 10;
    Attack();
    RunFrames(1, 0.25); // 2.5 cycles at once
    // Clip time goes from 0 to 2.5, passing 0.2, 0.8, 1.0, 1.2, 1.8, 2.0 and 2.2. "End" at 1.0
    // closes its cycle before the next "A".
    const std::vector<std::string> expected = {"A", "B", "End", "A", "B", "End", "A"};
    EXPECT_EQ(recorder->names, expected);
}

// Quarter-second frames land exactly on the event times: an event belongs to the frame that reaches it.
TEST_F(ZombieAnimator, EventAtAFrameSEndFiresInThatFrameAndOnlyThere) {
    WriteResource("Animations/Attack", EventClip(1, true, {{0, "Start"}, {0.5, "Half"}, {1, "End"}}));
    for (const char* e : {"Start", "Half", "End"}) recorder->Listen(e);
    Attack();
    // The clip time after each frame is 0.25, 0.5, 0.75, 1.0 and so on, all exact in binary, so no
    // rounding blurs the edges. At 1.0 the end of one cycle and the start of the next are the same
    // instant: "End" comes first, then "Start", and neither returns in the frame after.
    const std::vector<std::vector<std::string>> afterFrame = {
        {"Start"}, {"Half"}, {}, {"End", "Start"}, {}, {"Half"}, {}, {"End", "Start"},
    };
    for (std::size_t i = 0; i < afterFrame.size(); ++i) {
        recorder->names.clear();
        RunFrames(1, 0.25);
        EXPECT_EQ(recorder->names, afterFrame[i]) << "frame " << i + 1;
    }
}

TEST_F(ZombieAnimator, EventAtTheStartFiresOnEntryAndOncePerCycle) {
    WriteResource("Animations/Attack", EventClip(1, true, {{0, "Swing"}}));
    recorder->Listen("Swing");
    Attack();
    RunFrames(1);
    EXPECT_EQ(recorder->Count("Swing"), 1);
    // 59 frames in all end at 0.983 s, just before the wrap; two more end at 1.017 s, where the
    // second cycle's start has been passed.
    RunFrames(58);
    EXPECT_EQ(recorder->Count("Swing"), 1);
    RunFrames(2);
    EXPECT_EQ(recorder->Count("Swing"), 2);
}

TEST_F(ZombieAnimator, HandlerThatStopsTheAnimatorEndsTheFrameSEvents) {
    WriteResource("Animations/Attack", EventClip(1, true, {{0.2, "A"}, {0.4, "B"}}));
    recorder->Listen("B");
    // The frame covers 0.6 s of clip time, so "B" at 0.4 is already due when this handler runs.
    // Whatever walks the frame's events has to notice after each handler that the animator was
    // disabled.
    engine::AnimationEvents::On(*model, "A", *recorder, [this] {
        recorder->names.push_back("A");
        animator->SetEnabled(false);
    });
    animator->speed = 2;
    Attack();
    RunFrames(1, 0.3); // passes both; the first handler disables the animator
    EXPECT_EQ(recorder->names, std::vector<std::string>{"A"});
}

// Exit times: a clip that plays out before the machine moves on.
class ExitTime : public animtest::AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        // The clip does not loop and its event lies on its very end, the same moment as an exit
        // time of 1. "Swing" loops and has no events, so only its state changes can be observed.
        WriteResource("Animations/Shoot", EventClip(1, false, {{1.0, "Shoot"}}));
        WriteResource("Animations/Swing", EventClip(1, true, {}));
        model = &engine.CreateObject("Soldier");
        recorder = &model->AddComponent<EventRecorder>();
        recorder->Listen("Shoot");
        animator = &model->AddComponent<Animator>();
        animator->states = {
            {"Idle", "", 1}, {"Shoot", "Animations/Shoot", 1}, {"Swing", "Animations/Swing", 1}};
    }
    engine::SceneObject* model = nullptr;
    EventRecorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST_F(ExitTime, NonLoopingStateLeavesAtItsEndAndKeepsTheRestOfTheFrame) {
    // Without conditions, the exit time alone triggers this transition: the fourth value turns it
    // on and the fifth sets the point, here the end of the clip.
    AnimatorTransition back{"Shoot", "Idle", {}, true, 1};
    animator->transitions = {back};
    animator->Play("Shoot");
    // Three frames reach 0.9 s. The fourth would reach 1.2 s, so it raises the event at 1.0,
    // leaves there, and hands the remaining 0.2 s to "Idle".
    RunFrames(3, 0.3);
    EXPECT_EQ(animator->CurrentStateName(), "Shoot");
    EXPECT_EQ(recorder->Count("Shoot"), 0);
    RunFrames(1, 0.3);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(recorder->Count("Shoot"), 1);        // the event at the very end still fires
    EXPECT_NEAR(animator->StateTime(), 0.2, 1e-5); // the frame's time after the exit
}

TEST_F(ExitTime, LoopingStateLeavesAtTheNextCrossingOfItsExitTime) {
    animator->defaultState = "Swing";
    animator->transitions = {{"Swing", "Idle", {{"Stop", true}}, true, 0.5f}};
    // The condition turns true only after 0.5 was passed in this cycle. A looping clip must then
    // wait for 1.5 s, and may not leave at once at 0.7 s.
    RunFrames(42); // 0.7 s: past this cycle's exit point
    animator->SetBool("Stop", true);
    RunFrames(47); // 1.483 s
    EXPECT_EQ(animator->CurrentStateName(), "Swing");
    RunFrames(2); // 1.517 s
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(ExitTime, ExitTimePassedWhileTheConditionWasFalseLeavesOnceItHolds) {
    // Unlike a looping clip, this one has no later cycle that could cross the exit time again, so
    // a point already passed has to keep counting until the condition holds.
    animator->transitions = {{"Shoot", "Idle", {{"Done", true}}, true, 1}};
    animator->Play("Shoot");
    RunFrames(120);
    EXPECT_EQ(animator->CurrentStateName(), "Shoot"); // holding its last pose
    // State time goes on after the clip has ended: two seconds on a one-second clip give a value
    // near 2, not one held at 1.
    EXPECT_GT(animator->NormalizedTime(), 1.9);
    animator->SetBool("Done", true);
    RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(ExitTime, TransitionsThatKeepTakingEachOtherAreCutOffAndReported) {
    // Both exits are open the moment their state is entered, so one frame could switch back and
    // forth without end. The limit ends the frame's switching, and three such frames still give a
    // single report.
    animator->transitions = {{"Idle", "Swing", {}, true, 0}, {"Swing", "Idle", {}, true, 0}};
    engine::LogCapture log;
    RunFrames(3);
    EXPECT_EQ(log.Count("switched state more than 16 times in one frame"), 1) << log.Text();
}

// A description with mistakes: each is reported with the object and what is wrong; the rest works.
class AnimatorContent : public animtest::AnimationFixture {};

TEST_F(AnimatorContent, MistakesAreReportedOnce) {
    WriteResource("Animations/Run", EventClip(1, true, {}));
    struct Case {
        std::function<void(Animator&)> setUp;
        const char* message;
    };
    // Each message is the part after the prefix built in the loop, which names the object.
    // Transitions are identified by their index from 0 and by both state names.
    const Case cases[] = {
        {[](Animator&) {}, "has no states; it plays nothing"},
        {[](Animator& a) {
             a.states = {{"Run", "Animations/Run", 1}, {"Run", "", 1}};
         },
         "state 'Run' is listed twice"},
        {[](Animator& a) {
             a.states = {{"any", "", 1}};
         },
         "'any' cannot name a state"},
        {[](Animator& a) {
             a.states = {{"Run", "Animations/Missing", 1}};
         },
         "state 'Run': Resource not found: 'Animations/Missing'"},
        {[](Animator& a) {
             a.states = {{"Run", "", -2}};
         },
         "state 'Run': speed must be 0 or more"},
        {[](Animator& a) {
             a.states = {{"Run", "", 1}};
             a.transitions = {{"Jump", "Run", {{"Up", true}}}};
         },
         "transition 0 (Jump -> Run): no state 'Jump' to leave"},
        {[](Animator& a) {
             a.states = {{"Run", "", 1}};
             a.transitions = {{"any", "Fly", {{"Up", true}}}};
         },
         "transition 0 (any -> Fly): no state 'Fly' to enter"},
        {[](Animator& a) {
             a.states = {{"Run", "", 1}, {"Idle", "", 1}};
             a.transitions = {{"Run", "Idle", {}}};
         },
         "transition 0 (Run -> Idle): needs a condition or an exit time"},
        {[](Animator& a) {
             a.states = {{"Run", "", 1}};
             a.defaultState = "Walk";
         },
         "no default state 'Walk'; 'Run' is used"},
        {[](Animator& a) { a.controller = "Animators/Missing"; }, "Resource not found: 'Animators/Missing'"},
    };
    int i = 0;
    for (const auto& c : cases) {
        auto& o = engine.CreateObject("Model" + std::to_string(i++));
        auto& a = o.AddComponent<Animator>();
        c.setUp(a);
        // The capture opens after the tables are filled, so the expected report has to come from
        // the frames or from Rebuild. Each object has its own name, which keeps one case's text
        // from matching another's.
        engine::LogCapture log;
        RunFrames(2);
        a.Rebuild();
        RunFrames(1); // read again: the same text is not repeated
        EXPECT_EQ(log.Count("[error] Animator on '" + o.name + "': " + c.message), 1) << log.Text();
        // Removes the faulty animator so that it does not run on beside the later cases.
        engine::Destroy(o);
    }
}

TEST_F(AnimatorContent, UnknownParameterIsReportedOnceAndChangesNothing) {
    auto& o = engine.CreateObject("Soldier");
    auto& a = o.AddComponent<Animator>();
    a.states = {{"Idle", "", 1}};
    a.parameters = {{"Shoot", true}};
    engine::LogCapture log;
    // "Shot" is neither declared in parameters nor named by a condition. The two writes and the
    // read that follows add up to one warning, and the read gives false, so the write stored
    // nothing.
    a.SetBool("Shot", true);
    a.SetBool("Shot", true);
    EXPECT_FALSE(a.GetBool("Shot"));
    EXPECT_TRUE(a.GetBool("Shoot")); // a declared parameter starts at its given value
    EXPECT_EQ(log.Count("[warning] Animator on 'Soldier': no parameter 'Shot'"), 1) << log.Text();
}

// The shape content uses: a template whose model shares a state machine resource and whose event
// receiver registers in OnCreate.
class DamageReceiver : public engine::Component {
public:
    // Static because the instance is created by the template loader; the count therefore outlives
    // a test and has to be reset before use.
    static inline int hits = 0;
    void OnCreate() override {
        engine::AnimationEvents::On(sceneObject(), "Damage", *this, &DamageReceiver::Damage);
    }
    void Damage() { ++hits; }
};

TEST_F(AnimatorContent, TemplateWithAControllerResourcePlaysAndRaisesEvents) {
    // The template names its components by type string, so both types must be registered before
    // Instantiate runs.
    engine::RegisterAnimationComponents();
    engine::TypeRegistry::Get().Register<DamageReceiver>("DamageReceiver");
    WriteResource("Animations/Attack", EventClip(0.5, true, {{0.25, "Damage"}}));
    // In these nested braces a list of name and value pairs becomes a JSON object, and one more
    // level around it makes an array. The first condition gives no value and stands for true, as
    // the switch to "Attack" below relies on.
    WriteResource("Animators/Zombie",
                  {{"parameters", {{{"name", "Attack"}, {"value", false}}}},
                   {"states", {{{"name", "Idle"}}, {{"name", "Attack"}, {"clip", "Animations/Attack"}}}},
                   {"transitions",
                    {{{"from", "Idle"}, {"to", "Attack"}, {"conditions", {{{"parameter", "Attack"}}}}},
                     {{"from", "Attack"},
                      {"to", "Idle"},
                      {"conditions", {{{"parameter", "Attack"}, {"value", false}}}}}}},
                   {"defaultState", "Idle"}});
    WriteResource(
        "Spawnables/Zombie",
        {{"objects",
          {{{"name", "Zombie"},
            {"children",
             {{{"name", "Zombie1"},
               {"components",
                {{{"type", "Animator"}, {"fields", {{"controller", "Animators/Zombie"}, {"speed", 2}}}},
                 {{"type", "DamageReceiver"}}}}}}}}}}});
    engine::LogCapture log;
    DamageReceiver::hits = 0;
    auto* zombie = engine::Instantiate("Spawnables/Zombie");
    ASSERT_TRUE(zombie) << log.Text();
    auto* animator = zombie->GetComponentInChildren<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->speed, 2);
    RunFrames(30);
    EXPECT_EQ(DamageReceiver::hits, 0);
    animator->SetBool("Attack", true);
    // Clip time runs from 0 to 1.0 and passes the event at 0.25 and again at 0.75.
    RunFrames(30); // half a second at twice the rate: two cycles
    EXPECT_EQ(DamageReceiver::hits, 2);
    animator->SetBool("Attack", false);
    RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(log.Text(), "");
}

} // namespace
