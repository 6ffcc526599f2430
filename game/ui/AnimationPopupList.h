#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace StandardAssets {

// Makes the parts of a screen appear one group after another: when its object is enabled it activates
// the first group, then the next one every 0.125 seconds of real time. A group marked as a breakpoint
// pauses the sequence after it until a control calls RemoveLastBreakPoint.
//   onlyAnimationList (restarting mode, the default): hiding the list hides every group, and showing it
//                     again starts from the first group;
//   otherwise (resuming mode): groups already shown stay shown, and the sequence goes on where it
//                     stopped.
class AnimationPopupList : public engine::Component {
public:
    // One group: the objects activated together.
    class ChildList {
    public:
        std::vector<engine::Ref<engine::SceneObject>> child;
        bool isBreakPoint = false; // the sequence pauses after this group
        bool activated = false;    // shown by a breakpoint-aware step; never cleared

        static void Fields(engine::FieldList<ChildList>& f);
    };
    class Parent {
    public:
        std::vector<ChildList> childList; // in showing order

        static void Fields(engine::FieldList<Parent>& f);
    };

    bool onlyAnimationList = true;
    Parent parentList;
    // Every list paused at a breakpoint, the most recent last; shared by all lists.
    static std::vector<engine::Ref<AnimationPopupList>> breakPoints;

    void AddBreakPoint();
    void RemoveBreakPoint();
    // Resumes the list that paused last. A paused list that has been destroyed is only dropped.
    static void RemoveLastBreakPoint();
    // The same, as an operation a control's event can name.
    void RemoveLastBreakPointOperation() { RemoveLastBreakPoint(); }

    int CurrentIndex() const { return currentIndex; }

    static void Fields(engine::FieldList<AnimationPopupList>& f);

    void OnEnable() override;
    void OnDisable() override;

private:
    void ActivateElement();
    void ActivateElementOld();
    void DisableAllChildren();
    void DisableAllChildrenOld();
    void ShowGroup(const ChildList& group);
    void ScheduleNextStep();

    int currentIndex = 0; // the next group to show
};

} // namespace StandardAssets
