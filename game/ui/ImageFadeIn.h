#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/core/VectorMath.h"

namespace StandardAssets {

// On an interface image: every time the image is enabled it fades in from transparent black to its
// designed colour over the settings' imageFadeInTime, in real time.
class ImageFadeIn : public engine::Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    engine::Color _startColor{0, 0, 0, 0};
    engine::Color _imageColor{1, 1, 1, 1};
    engine::Image* _image = nullptr; // on this object
    bool _animate = false;
    float _time = 0; // seconds of real time since the fade began
};

} // namespace StandardAssets
