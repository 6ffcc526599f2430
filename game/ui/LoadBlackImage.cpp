#include "game/ui/LoadBlackImage.h"

#include "engine/canvas/Image.h"
#include "game/core/SA.h"

namespace StandardAssets {

void LoadBlackImage::OnCreate() {
    Init();
}

void LoadBlackImage::OnStart() {
    Init();
}

void LoadBlackImage::OnUpdate() {
    // The game is always playing here; only the designers' tools keep it on.
    SetEnabled(false);
    Init();
}

void LoadBlackImage::Init() {
    if (!SA::Settings) return;
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    const auto& load = SA::Settings->loadSettings;
    image->SetEnabled(load.loadingStyle == SettingsData::LoadSettings::LoadingStyle::black);
    image->color = load.loadingColor;
}

} // namespace StandardAssets
