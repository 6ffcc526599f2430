#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/core/SettingsData.h"

namespace StandardAssets {

// The optional loading bar of the boot scene. It holds the loading gate while it fills along 0.5 t³
// (full after about 1.26 s of real time); in the black loading style it gives up at once.
class LoadFillBar : public engine::Component {
public:
    static engine::Ref<LoadFillBar> loadFillBar;

    SettingsData::LoadSettings::LoadingType loadType = SettingsData::LoadSettings::LoadingType::directly;
    engine::Ref<engine::Image> fillImage;
    bool startFill = false;
    float time = 0;
    bool onetime = false;

    void Now();
    void FillFinished();

    static void Fields(engine::FieldList<LoadFillBar>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void DirectlyFill();
    void AsyncFill();
    bool Fill(); // one step of the fill curve; true once the bar reads full
};

} // namespace StandardAssets
