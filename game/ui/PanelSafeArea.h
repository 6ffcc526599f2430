#pragma once
#include "engine/canvas/RectTransform.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/platform/Screen.h"

namespace StandardAssets {

// On a full-screen interface panel: fits the panel's rectangle to the screen's safe area (the part
// that notches and rounded corners leave free) by setting its anchors to that area's fractions of the
// screen. Fits when created, before its first frame and in that frame, then switches itself off; a
// safe area that changes later is not followed.
//
// The panel's object is renamed "pan_safeArea" at each set-up, unless keepName is set: content that
// reaches the panel or its children by hierarchy path (taps in input scripts, tests) keeps its name.
class PanelSafeArea : public engine::Component {
public:
    engine::Ref<engine::RectTransform> Panel; // the rectangle of this object, looked up at each set-up
    bool keepName = false;

    void OnValidate() { Init(); }

    static void Fields(engine::FieldList<PanelSafeArea>& f);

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
