/*
 * Checks the build kind once, at creation; a development build leaves the object as it is.
 */
#include "game/core/DisableOnRelease.h"

#include "game/core/SA.h"

namespace StandardAssets {

void DisableOnRelease::OnCreate() {
    if (!SA::IsDevelopmentBuild()) sceneObject().SetActive(false);
}

} // namespace StandardAssets
