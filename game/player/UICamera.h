#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

// Gives the interface camera the field of view of a reference camera (the game camera), so interface
// objects placed in the world line up with it.
class UICamera : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;       // the camera to adjust
    engine::Ref<engine::Camera> refCamera; // the camera whose field of view is copied

    static void Fields(engine::FieldList<UICamera>& f) {
        f.Add("cam", &UICamera::cam).Add("refCamera", &UICamera::refCamera);
    }

protected:
    void OnStart() override {
        if (cam && refCamera) cam->fieldOfView = refCamera->fieldOfView;
    }
};
