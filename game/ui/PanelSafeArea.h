#pragma once
#include "engine/canvas/RectTransform.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/Screen.h"

namespace StandardAssets {

// On the one child of a full-screen interface panel that holds the panel's controls: fits that
// child's rectangle to the screen's safe area (the part that notches and rounded corners leave free)
// by setting its anchors to that area's fractions of the screen, while the panel root above it, with
// its dimmed backdrop, keeps covering the whole screen. Fits when created, before its first frame and
// in that frame, then switches itself off; a safe area that changes later is not followed. Its object
// is renamed "pan_safeArea" at each set-up, so the controls' paths read
// "Canvas/Menu/pan_safeArea/Start Button".
class PanelSafeArea : public engine::Component {
public:
    engine::Ref<engine::RectTransform> Panel; // the rectangle of this object, looked up at each set-up

    void OnValidate() { Init(); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void Init();
    void Refresh();
    static engine::ScreenRect GetSafeArea();
    void ApplySafeArea(const engine::ScreenRect& r);

    engine::ScreenRect LastSafeArea{}; // the area applied last; all zero before the first
};

} // namespace StandardAssets
