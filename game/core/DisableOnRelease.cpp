#include "game/core/DisableOnRelease.h"

#include "game/core/SA.h"

namespace StandardAssets {

void DisableOnRelease::OnCreate() {
    using BuildType = SettingsData::ReleaseSettings::BuildType;
    if (SA::Settings && SA::Settings->releaseSettings.buildType == BuildType::release)
        sceneObject().SetActive(false);
}

} // namespace StandardAssets
