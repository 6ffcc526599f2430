#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace StandardAssets {

// On a camera: keeps the horizontal view of a 9:16 portrait screen on narrower screens and the vertical
// view of that screen on wider ones, so the play area is never cut at the sides.
class FOVScaler : public engine::Component {
public:
    bool isVirtualCamera = false; // left alone
    bool updateInEditor = false;  // apply again every frame
    float defaultFOV = 35.98339f; // horizontal degrees at 9:16; 60 degrees vertical there

    void OnValidate();
    void FixFOVVirtualCam() {} // a virtual camera gets no fitting

    static void Fields(engine::FieldList<FOVScaler>& f);

    void OnStart() override;
    void OnUpdate() override;

private:
    void FixFOVNormalCam();

    engine::Ref<engine::Camera> cam;
    float defaultAspect = 0.5625f; // 9:16
};

} // namespace StandardAssets
