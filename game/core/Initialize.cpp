#include "game/core/Initialize.h"

#include "engine/core/Engine.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/SocialEvents.h"
#include "game/core/SA.h"

namespace StandardAssets {

void Initialize::OnCreate() {
    Init();
    // Also for a duplicate and for the detour to the boot scene: the outside services are started by
    // every boot component.
    engine::SocialEvents::Init(VANTRO_APP_ID, "en_US");
    engine::AnalyticsClient::Initialize();
}

void Initialize::Init() {
    if (SA::Init && SA::Init.Get() != this) {
        // A duplicate: the running boot object and its services stay as they are.
        SetEnabled(false);
        sceneObject().SetActive(false);
        engine::Destroy(sceneObject());
        return;
    }
    if (engine::Engine::Current().Scenes().ActiveBuildIndex() != 0) {
        // Started in another scene: the boot scene's own Initialize does the start-up.
        SA::LoadScene(0);
        return;
    }
    SA::Init = this;
    transform().SetParent(nullptr);
    engine::Engine::Current().KeepAcrossLoads(sceneObject());
    SA::Hide::Initialize();
}

} // namespace StandardAssets
