#pragma once
#include <glm/vec3.hpp>

// Quadratic Bézier curves for things that fly along a bent path (the coins of a kill).
class CurveManager {
public:
    // The point at t of the curve from a to c bent toward b; t is clamped to [0, 1].
    static glm::vec3 Curve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
    // The same formula for any t: beyond the ends it follows the parabola on.
    static glm::vec3 CurveUnclamped(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
};
