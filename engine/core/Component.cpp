#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() {
    // Destruction hooks have taken it off the engine's lists; this is for a component freed without them.
    if (listed_ && Engine::HasCurrent()) {
        enabledState_ = false;
        Engine::Current().RefreshListed(*this);
    }
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_ || !owner_->live_) return;
    if (enabled) {
        if (owner_->activeInHierarchy_) Awaken();
    } else if (enabledState_) {
        enabledState_ = false;
        Engine::Current().RefreshListed(*this);
        OnDisable();
    }
}

void Component::Awaken() {
    if (destroyPending_) return;
    // OnCreate runs once, when the object is first active, even for a disabled component.
    if (!created_) {
        created_ = true;
        OnCreate();
    }
    // OnCreate may have disabled the component or deactivated its object.
    if (enabled_ && owner_->activeInHierarchy_ && !enabledState_ && !destroyPending_) {
        enabledState_ = true;
        Engine::Current().RefreshListed(*this);
        OnEnable();
        Engine::Current().QueueStart(*this);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->ActiveInHierarchy()) {
        Log::Warning("Routine not started: '" + (owner_ ? owner_->name : std::string("?")) + "' is inactive");
        return 0;
    }
    return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Current().StopRoutines(*this); }

void Component::InvokeLater(std::function<void()> call, float seconds) {
    Engine::Current().AddDelayedCall(*this, std::move(call), seconds);
}

void Component::InvokeMember(void (Component::*fn)(), float seconds) {
    Engine::Current().AddDelayedCall(*this, fn, seconds);
}

void Component::CancelInvokes() { Engine::Current().CancelDelayedCalls(*this); }

} // namespace engine
