#pragma once
// Rotation easing shared by the cameras.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>

// Normalized linear interpolation from `from` towards `to` the short way round, with `t` clamped to [0, 1].
inline glm::quat Nlerp(const glm::quat& from, const glm::quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::quat target = glm::dot(from, to) < 0.0f ? -to : to;
    return glm::normalize(from * (1.0f - t) + target * t);
}
