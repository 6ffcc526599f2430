#include "app/GameComponents.h"

#include "engine/canvas/Image.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Development.h"
#include "game/core/GameManager.h"
#include "game/core/Initialize.h"
#include "game/core/LoadFillBar.h"
#include "game/core/LoadScript.h"
#include "game/core/OtherSettings.h"
#include "game/core/SA.h"
#include "game/core/SDKScript.h"
#include "game/ui/AdScript.h"
#include "game/ui/EventScript.h"
#include "game/ui/FadeScript.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelTypeHolder.h"

void RegisterGameComponents() {
    using namespace StandardAssets;
    auto& r = engine::TypeRegistry::Get();
    // engine
    r.Register<engine::Image>("Image");
    // framework
    r.Register<SA>("SA");
    r.Register<Initialize>("Initialize");
    r.Register<LoadScript>("LoadScript");
    r.Register<LoadScript::DirectlyLoad>("LoadScript.DirectlyLoad");
    r.Register<LoadScript::AsyncLoad>("LoadScript.AsyncLoad");
    r.Register<LoadFillBar>("LoadFillBar");
    r.Register<FadeScript>("FadeScript");
    r.Register<EventScript>("EventScript");
    r.Register<AdScript>("AdScript");
    r.Register<Development>("Development");
    r.Register<StandardAssets::OtherSettings>("OtherSettings");
    r.Register<SDKScript>("SDKScript");
    r.Register<PanelManager>("PanelManager");
    r.Register<PanelTypeHolder>("PanelTypeHolder");
    // game
    r.Register<GameManager>("GameManager");
}
