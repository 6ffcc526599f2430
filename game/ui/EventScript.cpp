#include "game/ui/EventScript.h"

namespace StandardAssets {

engine::Ref<EventScript> EventScript::eventScript;

void EventScript::OnCreate() {
    if (!eventScript) eventScript = this;
}

} // namespace StandardAssets
