#include "game/player/DisappearAfter.h"

#include <algorithm>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/ui/ConditionalHideAttribute.h"

void DisappearAfter::Fields(engine::FieldList<DisappearAfter>& f) {
    f.Add("runOnEnable", &DisappearAfter::runOnEnable)
        .Add("delay", &DisappearAfter::delay)
        .With(StandardAssets::ConditionalHideAttribute("runOnEnable", true))
        .Add("hasRagdoll", &DisappearAfter::hasRagdoll)
        .With(StandardAssets::ConditionalHideAttribute("runOnEnable", true))
        .Add("shrink", &DisappearAfter::shrink)
        .With(StandardAssets::ConditionalHideAttribute("runOnEnable", true))
        .Add("shrinkTime", &DisappearAfter::shrinkTime)
        .With(StandardAssets::ConditionalHideAttribute("shrink", true))
        .Add("pivot", &DisappearAfter::pivot);
}

void DisappearAfter::OnEnable() {
    tr = &transform();
    rb = GetComponent<engine::RigidBody>();
    anim = GetComponent<engine::AnimationComponent>();
    if (runOnEnable) Run(delay, shrink, shrinkTime, hasRagdoll);
}

void DisappearAfter::OnDisable() {
    // Deactivation ends the routine; a disappearance cut short this way leaves nothing half done, so the
    // next enabling can start a new one.
    if (running) {
        running = false;
        Restore();
    }
}

void DisappearAfter::Run(float delay) {
    Run(delay, false, 0, false);
}

void DisappearAfter::Run(float delay, bool shrink, float shrinkTime) {
    Run(delay, shrink, shrinkTime, false);
}

void DisappearAfter::Run(float delay, bool shrink, float shrinkTime, bool disableRagdoll) {
    if (running) return;
    running = true;
    StartRoutine(RunRoutine(delay, shrink, shrinkTime, disableRagdoll));
}

void DisappearAfter::Restore() {
    if (rb) rb->SetKinematic(false);
    if (anim) anim->SetEnabled(true);
}

engine::Routine DisappearAfter::RunRoutine(float delay, bool shrink, float shrinkTime, bool disableRagdoll) {
    co_await engine::WaitSeconds{delay};
    if (shrink) {
        t = shrinkTime;
        e = 0;
        engine::Transform& shrinking = pivot ? *pivot : *tr;
        startScale = shrinking.LocalScale();
        if (rb) rb->SetKinematic(true);
        if (anim) anim->SetEnabled(false);
        if (disableRagdoll)
            sceneObject().ForEachComponentInChildren<engine::RigidBody>(
                [](engine::RigidBody& body) { body.SetKinematic(false); });
        // The first frame shows the full scale; the object goes on the first frame shrinkTime has passed.
        while (e < t) {
            if (engine::Transform* s = pivot ? pivot.Get() : tr)
                s->SetLocalScale(startScale * (1.0f - std::clamp(e / t, 0.0f, 1.0f)));
            e += engine::Time::DeltaTime();
            co_await engine::NextFrame{};
        }
    }
    // Deactivating ends this routine after its step; OnDisable gives the body and animation back.
    sceneObject().SetActive(false);
}
