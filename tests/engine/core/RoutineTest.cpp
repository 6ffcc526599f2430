// Timed routines and delayed calls on the engine's two clocks.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class Waiter : public engine::Component {
public:
    std::vector<long long> firedAt; // frame numbers
    // Each of these coroutines takes s by value, so its frame keeps its own copy across the wait.
    engine::Routine Real(float s) {
        co_await engine::WaitRealSeconds{s};
        firedAt.push_back(engine::Time::FrameCount());
    }
    engine::Routine Game(float s) {
        co_await engine::WaitSeconds{s};
        firedAt.push_back(engine::Time::FrameCount());
    }
    engine::Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            // Noted before the wait, so the first entry belongs to the frame in which the routine
            // was started.
            firedAt.push_back(engine::Time::FrameCount());
            co_await engine::NextFrame{};
        }
    }
    void Mark() {
        firedAt.push_back(engine::Time::FrameCount());
        if (marks) ++*marks;
    }
    int* marks = nullptr; // counts the marks outside the component, to be read after it is gone
};

TEST(Routine, RealTimeWaitEndsAtTheFirstFrameAtOrAfterItsTime) {
    engine::Engine engine;
    auto& w = engine.CreateObject("w").AddComponent<Waiter>();
    w.StartRoutine(w.Real(0.25f));
    for (int i = 0; i < 20; ++i) engine.RunFrame(kDt);
    // 15 frames of 1/60 s make 0.25 s.
    EXPECT_EQ(w.firedAt, (std::vector<long long>{15}));
}

TEST(Routine, RealTimeRunsAtTimeScaleZeroAndGameTimeDoesNot) {
    engine::Engine engine;
    engine::Time::SetTimeScale(0);
    auto& w = engine.CreateObject("w").AddComponent<Waiter>();
    w.StartRoutine(w.Real(0.25f));
    w.StartRoutine(w.Game(0.25f));
    for (int i = 0; i < 60; ++i) engine.RunFrame(kDt);
    // Both routines write to the same list, so the single entry shows that the game-time one is
    // still waiting after a full real second.
    EXPECT_EQ(w.firedAt, (std::vector<long long>{15}));
}

TEST(Routine, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    engine::Engine engine;
    auto& w = engine.CreateObject("w").AddComponent<Waiter>();
    engine.RunFrame(kDt);
    w.StartRoutine(w.Frames());
    // The entry is there before another frame has run: StartRoutine itself runs the body up to its
    // first wait.
    EXPECT_EQ(w.firedAt, (std::vector<long long>{1}));
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    EXPECT_EQ(w.firedAt, (std::vector<long long>{1, 2, 3}));
}

TEST(Routine, StopsWhenItsObjectIsDeactivatedButDelayedCallsGoOn) {
    engine::Engine engine;
    auto& o = engine.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    w.StartRoutine(w.Real(0.1f));
    w.Invoke(&Waiter::Mark, 0.2f);
    o.SetActive(false);
    o.SetActive(true); // back again: the routine is gone for good
    for (int i = 0; i < 30; ++i) engine.RunFrame(kDt);
    // 0.2 s is 12 frames. A surviving routine would have added an entry around frame 6.
    EXPECT_EQ(w.firedAt, (std::vector<long long>{12})); // only the delayed call, at 0.2 s of game time
}

TEST(Routine, DelayedCallsDieWithTheirComponent) {
    engine::Engine engine;
    int destroyedMarks = 0, livingMarks = 0;
    auto& o = engine.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    w.marks = &destroyedMarks;
    w.Invoke(&Waiter::Mark, 0.1f);
    // The counterpart that is left alone: its mark proves that 30 frames are enough for the call,
    // so a zero for the destroyed one is not just a call that was not due yet.
    auto& living = engine.CreateObject("living").AddComponent<Waiter>();
    living.marks = &livingMarks;
    living.Invoke(&Waiter::Mark, 0.1f);
    engine::Destroy(o);
    for (int i = 0; i < 30; ++i) engine.RunFrame(kDt);
    EXPECT_EQ(destroyedMarks, 0);
    EXPECT_EQ(livingMarks, 1);
}

// A delayed call reaches the right object through a class that has another base before the component.
struct SecondBase {
    virtual ~SecondBase() = default;
    int padding = 7;
};
// With SecondBase first, the component part does not begin where the object does, so a pointer to
// it must be adjusted on the way back to Behind.
class Behind : public SecondBase, public engine::Component {
public:
    int marks = 0;
    // Reads a member of the other base: through a wrongly adjusted pointer, padding would hardly
    // read as 7 and the count would jump by 100.
    void Mark() { marks += padding == 7 ? 1 : 100; }
};

TEST(Routine, ADelayedCallReachesAComponentWithAnotherBaseFirst) {
    engine::Engine engine;
    auto& b = engine.CreateObject("b").AddComponent<Behind>();
    b.Invoke(&Behind::Mark, 0.05f);
    b.Invoke(&Behind::Mark, 0.05f);
    for (int i = 0; i < 10; ++i) engine.RunFrame(kDt);
    // Two identical delayed calls both run; the second neither replaces nor merges with the first.
    EXPECT_EQ(b.marks, 2);
}

} // namespace
