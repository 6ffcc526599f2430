#include "game/ui/PanelSafeArea.h"

namespace StandardAssets {

void PanelSafeArea::OnCreate() {
    Init();
}

void PanelSafeArea::OnStart() {
    Init();
}

void PanelSafeArea::OnUpdate() {
    // The game is always playing here; only the designers' tools keep it on.
    SetEnabled(false);
    Init();
}

void PanelSafeArea::Init() {
    Panel = GetComponent<engine::RectTransform>();
    engine::RectTransform* panel = Panel.Get();
    if (!panel) return;
    // The rectangle is exactly the area between its anchors.
    panel->SetOffsetMin({0, 0});
    panel->SetOffsetMax({0, 0});
    sceneObject().name = "pan_safeArea";
    Refresh();
}

void PanelSafeArea::Refresh() {
    const engine::ScreenRect area = GetSafeArea();
    if (area.x != LastSafeArea.x || area.y != LastSafeArea.y || area.width != LastSafeArea.width ||
        area.height != LastSafeArea.height)
        ApplySafeArea(area);
}

engine::ScreenRect PanelSafeArea::GetSafeArea() {
    return engine::Screen::SafeArea();
}

void PanelSafeArea::ApplySafeArea(const engine::ScreenRect& r) {
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    if (!(width > 0 && height > 0)) return; // no screen to take fractions of
    LastSafeArea = r;
    engine::RectTransform* panel = Panel.Get();
    if (!panel) return;
    panel->anchorMin = {r.x / width, r.y / height};
    panel->anchorMax = {(r.x + r.width) / width, (r.y + r.height) / height};
}

} // namespace StandardAssets
