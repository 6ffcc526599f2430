#pragma once
#include "engine/core/Component.h"
#include "engine/canvas/BoundEvent.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace StandardAssets {

// Watches whether the device can reach the internet. While it can, `onConnection` fires every frame;
// while it cannot, `onNoConnection` fires each time `showInSeconds` seconds of game time have passed
// without a connected frame. Content binds both events to operations of the scene:
//   "onNoConnection": [{"target": "Canvas/Coins/pan_safeArea/Offline", "component": "VisibilitySwitch",
//                       "operation": "Show"}]
class ConnectionChecker : public engine::Component {
public:
    static engine::Ref<ConnectionChecker> instance;

    int showInSeconds = 30;
    engine::BoundEvent onConnection;
    engine::BoundEvent onNoConnection;

    // Run the designer's events, each only in its own state.
    void Connection();
    void NoConnection();

    static void Fields(engine::FieldList<ConnectionChecker>& f);

    void OnCreate() override;
    void OnUpdate() override;

private:
    void CheckConnection();
    void CheckTimer();

    bool connection = false;
    float t = 0; // game time without connection since the last no-connection event or connected frame
};

} // namespace StandardAssets
