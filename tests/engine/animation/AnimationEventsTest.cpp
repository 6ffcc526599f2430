/*
 * Exercises the path an animation event takes from being raised to the handlers registered for its
 * name on one scene object. Most tests drive the registry directly through On, Off and Raise, and
 * read Raise's result as the number of handlers that ran. The last two write small clips and let a
 * ClipPlayer, advanced frame by frame, raise the events instead. Every test starts with the object
 * "Model" that SetUp creates in the fixture's engine.
 */
#include "engine/animation/AnimationEvents.h"

#include <gtest/gtest.h>

#include "AnimationFixture.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/SceneObject.h"

namespace {

using animtest::EventRecorder;

class Events : public animtest::AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        model = &engine.CreateObject("Model");
    }
    engine::SceneObject* model = nullptr;
};

TEST_F(Events, HandlersRunInRegistrationOrderOnTheirObjectOnly) {
    auto& other = engine.CreateObject("Other");
    auto& first = model->AddComponent<EventRecorder>();
    auto& second = model->AddComponent<EventRecorder>();
    std::string order;
    // The later component registers first, so "21" can only come from registration order, not from
    // the order the components were added.
    engine::AnimationEvents::On(*model, "Hit", second, [&] { order += "2"; });
    engine::AnimationEvents::On(*model, "Hit", first, [&] { order += "1"; });
    engine::AnimationEvents::On(other, "Hit", first, [&] { order += "x"; });
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Hit"), 2);
    EXPECT_EQ(order, "21");
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Miss"), 0);
}

TEST_F(Events, RegisteringAgainReplacesAndOffRemoves) {
    auto& c = model->AddComponent<EventRecorder>();
    int a = 0, b = 0;
    engine::AnimationEvents::On(*model, "Hit", c, [&] { ++a; });
    engine::AnimationEvents::On(*model, "Hit", c, [&] { ++b; }); // as an OnEnable that runs twice would
    engine::AnimationEvents::Raise(*model, "Hit");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    engine::AnimationEvents::Off(*model, "Hit", c);
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Hit"), 0);

    engine::AnimationEvents::On(*model, "Hit", c, [&] { ++a; });
    engine::AnimationEvents::On(*model, "Miss", c, [&] { ++a; });
    // Off without an object or name drops all that the component registered, here both "Hit" and
    // "Miss".
    engine::AnimationEvents::Off(c);
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Hit") + engine::AnimationEvents::Raise(*model, "Miss"),
              0);
}

TEST_F(Events, HandlerOfADestroyedComponentIsSkipped) {
    auto& keeper = model->AddComponent<EventRecorder>();
    auto& doomed = model->AddComponent<EventRecorder>();
    keeper.Listen("Hit");
    doomed.Listen("Hit");
    engine::Destroy(doomed);
    RunFrames(1);
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Hit"), 1);
    EXPECT_EQ(keeper.Count("Hit"), 1);
}

TEST_F(Events, HandlersMayRegisterMoreWhileRunning) {
    auto& c = model->AddComponent<EventRecorder>();
    std::vector<engine::SceneObject*> made;
    int late = 0;
    // The inner On uses the same object, name and component, so it replaces the handler that is
    // still running. The loop after it still reads this closure's captures, so the closure must
    // outlive its own replacement. The replacement does not run within the same Raise: late ends
    // at 1, from the last made object alone.
    engine::AnimationEvents::On(*model, "Hit", c, [&] {
        // New handlers on this object and on many new objects: the running list and registry grow.
        engine::AnimationEvents::On(*model, "Hit", *model->GetComponent<EventRecorder>(), [&] { ++late; });
        for (int i = 0; i < 100; ++i) {
            auto& o = engine.CreateObject("Made");
            engine::AnimationEvents::On(o, "Hit", c, [&] { ++late; });
            made.push_back(&o);
        }
    });
    EXPECT_EQ(engine::AnimationEvents::Raise(*model, "Hit"), 1);
    EXPECT_EQ(engine::AnimationEvents::Raise(*made.back(), "Hit"), 1);
    EXPECT_EQ(late, 1);
}

TEST_F(Events, ClipEventWithoutHandlerIsReportedOnce) {
    WriteResource("Animations/Attack", animtest::EventClip(0.5, true, {{0.25, "Damage"}}));
    auto& player = model->AddComponent<engine::ClipPlayer>();
    player.clips = {{"Attack", "Animations/Attack"}};
    engine::LogCapture log;
    player.Play("Attack");
    // 120 frames are two seconds, or four cycles of the half-second clip: the event is raised four
    // times and reported once.
    RunFrames(120);
    EXPECT_EQ(
        log.Count("[warning] Animation event 'Damage' of 'Animations/Attack' on 'Model' has no handler"), 1)
        << log.Text();
}

TEST_F(Events, SystemAdvancesOnlyEnabledPlayersOncePerFrameInGameTime) {
    WriteResource("Animations/Tick", animtest::EventClip(0.1, true, {{0.1, "Tick"}}));
    auto& recorder = model->AddComponent<EventRecorder>();
    recorder.Listen("Tick");
    auto& player = model->AddComponent<engine::ClipPlayer>();
    player.clips = {{"Tick", "Animations/Tick"}};
    player.Play("Tick");
    auto& system = engine.GetService<engine::AnimationSystem>();
    EXPECT_EQ(system.RunningCount(), 1u);

    engine::Time::SetTimeScale(0.5f);
    // The events fall at 0.1, 0.2 up to 0.5 s, which makes five; a player advanced twice per frame
    // would give about ten.
    RunFrames(60); // half a second of game time
    EXPECT_EQ(recorder.Count("Tick"), 5);
    engine::Time::SetTimeScale(0);
    RunFrames(60);
    EXPECT_EQ(recorder.Count("Tick"), 5);

    model->SetActive(false);
    EXPECT_EQ(system.RunningCount(), 0u);
}

} // namespace
