/*
 * Switches the object's own active flag, and only when it differs, so events repeated every frame
 * change nothing.
 */
#include "game/ui/VisibilitySwitch.h"

#include "engine/core/SceneObject.h"

namespace StandardAssets {

void VisibilitySwitch::Show() {
    if (!sceneObject().ActiveSelf()) sceneObject().SetActive(true);
}

void VisibilitySwitch::Hide() {
    if (sceneObject().ActiveSelf()) sceneObject().SetActive(false);
}

} // namespace StandardAssets
