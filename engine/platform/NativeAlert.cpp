/*
 * Holds one pending alert in a process-wide slot and runs its callbacks when a button is pressed.
 * Show fills the slot before it calls the presenter, so a presenter may press a button at once. A
 * newer alert replaces an unanswered one, whose callbacks then don't run.
 */
#include "engine/platform/NativeAlert.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
struct AlertState {
    std::shared_ptr<NativeAlert> pending;
    std::function<void(std::shared_ptr<NativeAlert>)> presenter;
};
AlertState& State() {
    static AlertState s;
    return s;
}

bool Press(bool positive) {
    auto alert = State().pending;
    if (!alert) return false;
    // Emptied before the callbacks run, so an alert shown by an action stays pending; the local
    // pointer keeps this one alive until they end.
    State().pending.reset();
    auto& action = positive ? alert->onPositive : alert->onNeutral;
    if (action) action();
    if (alert->onDismiss) alert->onDismiss();
    return true;
}
} // namespace

void NativeAlert::Show(std::shared_ptr<NativeAlert> alert) {
    State().pending = alert;
    Log::Trace("alert shown: " + alert->title);
    if (State().presenter) State().presenter(alert);
}

std::shared_ptr<NativeAlert> NativeAlert::Pending() { return State().pending; }
bool NativeAlert::PressPositive() { return Press(true); }
bool NativeAlert::PressNeutral() { return Press(false); }
void NativeAlert::SetPresenter(std::function<void(std::shared_ptr<NativeAlert>)> presenter) {
    State().presenter = std::move(presenter);
}

} // namespace engine
