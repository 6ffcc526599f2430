#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace StandardAssets {

// The single gate to the outside measurement services, on the boot object. The first instance
// keeps the singleton reference.
class EventScript : public engine::Component {
public:
    static engine::Ref<EventScript> eventScript;

    // Hook run before every scene load requested through SA::ReloadScene; no effect.
    static void NextScene() {}
    // Hook run after the boot scene has handed over to the game scene; no effect.
    static void LoadSceneFinished() {}

    void OnCreate() override;
};

} // namespace StandardAssets
