// Screens whose parts appear one group after another, with breakpoints.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ui/AnimationPopupList.h"

using namespace StandardAssets;

namespace {

// Frames of 1/64 s: the 0.125 s pause is exactly eight frames.
constexpr double kDt = 1.0 / 64;

// Steps lists of hidden groups through time and reads their state as a string of ones and zeros.
// Screen builds a hidden list, the test activates its object, and that starts the sequence; Run
// then advances it in steps of 1/64 s. Lists that reach a breakpoint enter the static breakPoints,
// from which RemoveLastBreakPoint releases the latest. Since that register is shared by all lists,
// it is emptied around each test.
class PopupSequence : public ::testing::Test {
protected:
    void SetUp() override { AnimationPopupList::breakPoints.clear(); }
    void TearDown() override { AnimationPopupList::breakPoints.clear(); }

    // A hidden screen with a list of `groups` groups of one hidden object each; shown by the test.
    AnimationPopupList& Screen(int groups, bool restarting, std::vector<int> breakAt = {}) {
        auto& screen = eng.CreateObject("Screen " + std::to_string(++screens));
        // Switched off before the list is added, so nothing starts until the test shows the screen
        // and the groups can be filled in peace.
        screen.SetActive(false);
        auto& list = screen.AddComponent<AnimationPopupList>();
        // Chooses the mode: true starts over at each showing, false goes on from where the list
        // stood.
        list.onlyAnimationList = restarting;
        for (int g = 0; g < groups; ++g) {
            auto& part = eng.CreateObject("Part " + std::to_string(g), &screen.transform());
            part.SetActive(false);
            AnimationPopupList::ChildList group;
            group.child.push_back(&part);
            // Marks the group if its index is among breakAt: {0, 2} with four groups sets the
            // first and the third.
            for (int b : breakAt) group.isBreakPoint = group.isBreakPoint || b == g;
            list.parentList.childList.push_back(group);
        }
        return list;
    }
    // Which groups of a list are shown: "110" for the first two of three.
    static std::string Shown(const AnimationPopupList& list) {
        // Looks at the first object of a group, which is enough because Screen puts one in each;
        // an empty entry there would not do.
        std::string s;
        for (const auto& group : list.parentList.childList) s += group.child[0]->ActiveSelf() ? '1' : '0';
        return s;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) eng.RunFrame(kDt);
    }

    engine::Engine eng;
    int screens = 0;
};

TEST_F(PopupSequence, RestartingModeShowsAGroupEveryEighthSecondAndStartsAgainWhenShownAgain) {
    auto& list = Screen(3, true);
    list.sceneObject().SetActive(true);
    // No frame has run yet: the first group appears within SetActive itself.
    EXPECT_EQ(Shown(list), "100");
    // 7/64 = 0.109 s is still short of the pause, and the eighth frame makes exactly 8/64 = 0.125
    // s. A step of 1/64 is exact in binary, so no rounding shifts the boundary.
    Run(7);
    EXPECT_EQ(Shown(list), "100");
    Run(1); // 0.125 s
    EXPECT_EQ(Shown(list), "110");
    Run(7);
    EXPECT_EQ(Shown(list), "110");
    Run(1); // 0.25 s
    EXPECT_EQ(Shown(list), "111");

    list.sceneObject().SetActive(false);
    // In this mode hiding takes down all groups and sets the index back to 0, ready for a fresh
    // start.
    EXPECT_EQ(Shown(list), "000");
    EXPECT_EQ(list.CurrentIndex(), 0);
    list.sceneObject().SetActive(true);
    EXPECT_EQ(Shown(list), "100");
    Run(8);
    EXPECT_EQ(Shown(list), "110");
}

TEST_F(PopupSequence, HidingTheScreenCancelsThePendingStep) {
    auto& list = Screen(2, true);
    list.sceneObject().SetActive(true);
    // Four frames are half the pause, so the step to the second group is pending when the screen
    // goes.
    Run(4);
    list.sceneObject().SetActive(false);
    // 20/64 = 0.31 s is more than two pauses; a step that survived the hiding would have shown a
    // group by now.
    Run(20);
    EXPECT_EQ(Shown(list), "00");
}

TEST_F(PopupSequence, RestartingModeIgnoresABreakpointOnTheFirstGroupButPausesAtALaterOne) {
    auto& list = Screen(4, true, {0, 2});
    list.sceneObject().SetActive(true);
    // Sixteen frames are two pauses, which brings groups 0, 1 and 2. The breakpoint on group 0 did
    // not hold them up.
    Run(16);
    EXPECT_EQ(Shown(list), "1110");
    Run(40);
    EXPECT_EQ(Shown(list), "1110"); // paused after group 2
    ASSERT_EQ(AnimationPopupList::breakPoints.size(), 1u);
    // Releasing shows the next group at once, with no further pause, and takes the list out of the
    // register.
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(Shown(list), "1111");
    EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
}

TEST_F(PopupSequence, ResumingModePausesAtABreakpointAndGoesOnWhenReleased) {
    auto& list = Screen(4, false, {1});
    engine::LogCapture log;
    list.sceneObject().SetActive(true);
    Run(40);
    EXPECT_EQ(Shown(list), "1100");
    // The whole log is compared: a line for each group shown, by index, then the one for the pause
    // at the breakpoint.
    EXPECT_EQ(log.Text(), "[info] cure0\n[info] cure1\n[info] ret\n");
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(Shown(list), "1110"); // at once
    Run(8);
    EXPECT_EQ(Shown(list), "1111");
    // One line for each of the four groups over the whole run, so the release did not repeat a
    // group.
    EXPECT_EQ(log.Count("[info] cure"), 4);
    EXPECT_EQ(log.Count("[info] ret"), 1);
    AnimationPopupList::RemoveLastBreakPoint(); // nothing is paused: nothing happens
    // The index stands at the number of groups, one past the last, and the extra release does not
    // move it.
    EXPECT_EQ(list.CurrentIndex(), 4);
}

TEST_F(PopupSequence, ResumingModeKeepsShownGroupsAcrossHidingAndContinues) {
    auto& list = Screen(3, false);
    list.sceneObject().SetActive(true);
    Run(8);
    ASSERT_EQ(Shown(list), "110");
    list.sceneObject().SetActive(false);
    // Unlike the restarting mode, hiding leaves the groups on that were already shown.
    EXPECT_EQ(Shown(list), "110");
    Run(30); // hidden: no step runs
    list.sceneObject().SetActive(true);
    // The index was kept at 2, so the third group comes as soon as the screen is shown again.
    EXPECT_EQ(Shown(list), "111");
}

// Releases work as a stack: second paused after first, so it goes on first.
TEST_F(PopupSequence, ReleasingResumesTheListThatPausedLast) {
    auto& first = Screen(3, false, {0});
    auto& second = Screen(3, false, {0});
    first.sceneObject().SetActive(true);
    second.sceneObject().SetActive(true);
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(Shown(first), "100");
    EXPECT_EQ(Shown(second), "110");
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(Shown(first), "110");
}

TEST_F(PopupSequence, AListPausedAgainStaysRegisteredOnceAndAHiddenOneOnlyAdvances) {
    auto& list = Screen(3, false, {0, 1});
    list.sceneObject().SetActive(true);
    AnimationPopupList::RemoveLastBreakPoint(); // shows group 1 and pauses there again
    EXPECT_EQ(Shown(list), "110");
    // The list paused a second time, at group 1, and must hold one entry and not two, or one later
    // release would be spent on nothing.
    EXPECT_EQ(AnimationPopupList::breakPoints.size(), 1u);

    list.sceneObject().SetActive(false);
    AnimationPopupList::RemoveLastBreakPoint(); // hidden: unregistered with its index advanced
    EXPECT_TRUE(AnimationPopupList::breakPoints.empty());
    EXPECT_EQ(Shown(list), "110");
    list.sceneObject().SetActive(true);
    // The release while hidden moved the index on without showing anything, so the next showing
    // takes up group 2.
    EXPECT_EQ(Shown(list), "111");
}

TEST_F(PopupSequence, AnEmptyEntryIsReportedAndTheRestOfItsGroupShows) {
    auto& list = Screen(1, true);
    auto& extra = eng.CreateObject("Extra", &list.transform());
    extra.SetActive(false);
    auto& group = list.parentList.childList[0].child;
    // The group becomes an empty entry, Part 0 and Extra, in that order. With the empty one first,
    // the test shows that it does not stop those behind it; Part 0 is now group[1].
    group.insert(group.begin(), engine::Ref<engine::SceneObject>());
    group.push_back(&extra);
    engine::LogCapture log;
    list.sceneObject().SetActive(true);
    EXPECT_TRUE(log.Contains("[warning] SA: AnimationPopupList - Null SceneNode\n"));
    EXPECT_TRUE(group[1]->ActiveSelf());
    EXPECT_TRUE(extra.ActiveSelf());
}

TEST_F(PopupSequence, APausedListThatWasDestroyedIsOnlyDropped) {
    auto& gone = Screen(2, false, {0});
    auto& kept = Screen(2, false, {0});
    kept.sceneObject().SetActive(true);
    // Activated after kept, so it is the latest entry and the first release meets the destroyed
    // list.
    gone.sceneObject().SetActive(true);
    eng.Destroy(gone.sceneObject());
    Run(1);
    AnimationPopupList::RemoveLastBreakPoint();
    // That release used up the entry of the destroyed list and did not pass on to kept, which
    // still waits at its first group.
    EXPECT_EQ(AnimationPopupList::breakPoints.size(), 1u);
    EXPECT_EQ(Shown(kept), "10");
    AnimationPopupList::RemoveLastBreakPoint();
    EXPECT_EQ(Shown(kept), "11");
}

} // namespace
