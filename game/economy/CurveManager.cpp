#include "game/economy/CurveManager.h"

#include <algorithm>

glm::vec3 CurveManager::Curve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    return CurveUnclamped(a, b, c, std::clamp(t, 0.0f, 1.0f));
}

glm::vec3 CurveManager::CurveUnclamped(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    // Two linear blends, then a blend of those (de Casteljau).
    const glm::vec3 p = a + (b - a) * t;
    const glm::vec3 q = b + (c - b) * t;
    return p + (q - p) * t;
}
