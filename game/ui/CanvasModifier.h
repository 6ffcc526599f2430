#pragma once
#include "engine/core/Component.h"

namespace StandardAssets {

// On every interface canvas: binds the canvas to the main camera and scales it from the 720 x 1280
// portrait reference, matching the width on screens as tall as 9:16 or taller and the height on wider
// ones. Works on the Canvas and CanvasScaler of its own object.
class CanvasModifier : public engine::Component {
public:
    // The match weight for a screen aspect (width / height): 0 (width) up to 0.5 after cutting the
    // aspect down to one decimal, 1 (height) above.
    static float MatchWeightFor(float aspect);

    // Designer-time hooks: adding or resetting the component makes the canvas a screen overlay;
    // editing it applies the settings again.
    void Reset();
    void OnValidate() { Init(); }

    void OnCreate() override;
    void OnStart() override;

private:
    void Init();
    void SetCanvasScaling();

    bool cameraFound = false; // the main camera was there at the last Init
};

} // namespace StandardAssets
