/*
 * Replays a colour blend each time the component is enabled, from transparent black to the colour
 * found at creation.
 */
#include "game/ui/ImageFadeIn.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/core/SA.h"

namespace StandardAssets {

void ImageFadeIn::OnCreate() {
    _image = GetComponent<engine::Image>();
    // Must be read before OnEnable overwrites the image's colour.
    if (_image) _imageColor = _image->color;
    _startColor = {0, 0, 0, 0};
}

void ImageFadeIn::OnEnable() {
    if (_image) _image->color = _startColor;
    _animate = true;
}

void ImageFadeIn::OnDisable() {
    if (_image) _image->color = _startColor;
    // OnEnable does not reset the time, so without this a second fade would start at its end.
    _time = 0;
}

void ImageFadeIn::OnLateUpdate() {
    if (!_animate) return;
    const float duration = SA::Settings ? SA::Settings->otherSettings.imageFadeInTime : 0.25f;
    _time += engine::Time::UnscaledDeltaTime();
    // A duration of 0 (or less) shows the designed colour at the first step.
    const float t = duration > 0 ? std::clamp(_time / duration, 0.0f, 1.0f) : 1.0f;
    if (_image) _image->color = _startColor + (_imageColor - _startColor) * t;
    if (_time > duration) _animate = false;
}

} // namespace StandardAssets
