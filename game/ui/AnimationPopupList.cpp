/*
 * Runs a screen's groups as a chain of timed steps: a step shows one group, moves currentIndex on
 * and schedules the next step. Both modes follow up with ActivateElement, so they differ only in
 * how the first group is shown and in what disabling hides and resets. A breakpoint group ends the
 * chain without scheduling, leaving currentIndex on that group and the list registered in the
 * shared breakPoints. RemoveLastBreakPoint then moves the index on and starts the chain again.
 */
#include "game/ui/AnimationPopupList.h"

#include <string>

#include "engine/core/Log.h"
#include "game/core/SA.h"
#include "game/ui/ConditionalHideAttribute.h"

namespace StandardAssets {

std::vector<engine::Ref<AnimationPopupList>> AnimationPopupList::breakPoints;

namespace {
constexpr float kStepPause = 0.125f; // seconds of real time between groups
} // namespace

void AnimationPopupList::ChildList::Fields(engine::FieldList<ChildList>& f) {
    f.Add("child", &ChildList::child)
        .Add("isBreakPoint", &ChildList::isBreakPoint)
        .With(ConditionalHideAttribute("onlyAnimationList", true, true))
        .Add("activated", &ChildList::activated);
}

void AnimationPopupList::Parent::Fields(engine::FieldList<Parent>& f) {
    f.Add("childList", &Parent::childList);
}

void AnimationPopupList::Fields(engine::FieldList<AnimationPopupList>& f) {
    f.Add("onlyAnimationList", &AnimationPopupList::onlyAnimationList)
        .Add("parentList", &AnimationPopupList::parentList);
}

void AnimationPopupList::OnEnable() {
    if (onlyAnimationList)
        ActivateElementOld();
    else
        ActivateElement();
}

void AnimationPopupList::OnDisable() {
    if (onlyAnimationList) {
        DisableAllChildrenOld();
        currentIndex = 0;
    } else {
        DisableAllChildren();
    }
}

void AnimationPopupList::AddBreakPoint() {
    breakPoints.push_back(this);
}

void AnimationPopupList::RemoveBreakPoint() {
    // A hidden list shows nothing now. In resuming mode the index has already moved past the
    // breakpoint, so the next OnEnable goes on with the following group.
    if (sceneObject().ActiveInHierarchy()) ActivateElement();
}

void AnimationPopupList::RemoveLastBreakPoint() {
    if (breakPoints.empty()) return;
    if (AnimationPopupList* list = breakPoints.back().Get()) {
        list->currentIndex += 1; // past the breakpoint group
        // This step may pause again and register the list once more; the entry removed below is then
        // that new one, so a list that paused again stays registered exactly once.
        list->RemoveBreakPoint();
    }
    breakPoints.pop_back();
}

void AnimationPopupList::ShowGroup(const ChildList& group) {
    for (const auto& entry : group.child) {
        if (engine::SceneObject* object = entry.Get())
            object->SetActive(true);
        else
            engine::Log::Warning("SA: AnimationPopupList - Null SceneNode");
    }
}

void AnimationPopupList::ScheduleNextStep() {
    // Each step schedules one follow-up at most, so three groups without breakpoints appear at
    // about 0, 0.125 and 0.25 seconds.
    StartRoutine(SA::Timer(kStepPause, [this] { ActivateElement(); }));
}

void AnimationPopupList::ActivateElementOld() {
    auto& groups = parentList.childList;
    if (currentIndex >= static_cast<int>(groups.size())) return;
    // The first group of the restarting mode shows without looking at its breakpoint flag.
    ShowGroup(groups[static_cast<std::size_t>(currentIndex)]);
    currentIndex += 1;
    ScheduleNextStep();
}

void AnimationPopupList::ActivateElement() {
    auto& groups = parentList.childList;
    // This is also the normal end of the chain: with three groups, the step that finds
    // currentIndex at 3 returns without scheduling another.
    if (currentIndex < 0 || currentIndex >= static_cast<int>(groups.size())) return;
    engine::Log::Info("cure" + std::to_string(currentIndex));
    ChildList& group = groups[static_cast<std::size_t>(currentIndex)];
    const bool isBreakPoint = group.isBreakPoint;
    // DisableAllChildren skips groups with this mark, which is what keeps them shown when a
    // resuming list is hidden.
    group.activated = true;
    ShowGroup(group);
    if (isBreakPoint) {
        // The index stays on this group while the list is paused; RemoveLastBreakPoint adds the 1,
        // so advancing here too would skip a group.
        AddBreakPoint();
        engine::Log::Info("ret");
        return;
    }
    currentIndex += 1;
    ScheduleNextStep();
}

void AnimationPopupList::DisableAllChildren() {
    for (const auto& group : parentList.childList) {
        if (group.activated) continue;
        for (const auto& entry : group.child)
            if (engine::SceneObject* object = entry.Get()) object->SetActive(false);
    }
}

void AnimationPopupList::DisableAllChildrenOld() {
    for (const auto& group : parentList.childList)
        for (const auto& entry : group.child)
            if (engine::SceneObject* object = entry.Get()) object->SetActive(false);
    currentIndex = 0;
}

} // namespace StandardAssets
