#include "engine/core/VectorMath.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

constexpr float kEqualitySquared = 9.9999994e-11f;
constexpr float kNormalizeMinLength = 0.00001f;

// Normalises by first scaling with the largest component, so that neither very small nor very large
// vectors lose their length to underflow or overflow of the squared components.
template <typename Vec> Vec NormalizedImpl(const Vec& v) {
    float largest = 0;
    for (int i = 0; i < Vec::length(); ++i) largest = std::max(largest, std::fabs(v[i]));
    if (!(largest > 0) || !std::isfinite(largest)) return Vec(0);
    const Vec scaled = v / largest;
    const float scaledLength = glm::length(scaled);
    if (!(largest * scaledLength > kNormalizeMinLength)) return Vec(0);
    return scaled / scaledLength;
}

double Degrees(double radians) {
    double d = radians * (180.0 / 3.14159265358979323846);
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    // fmod of a tiny negative angle can round up to exactly 360.
    if (d >= 360.0) d -= 360.0;
    return d;
}

} // namespace

bool VectorEquals(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 d = a - b;
    return d.x * d.x + d.y * d.y < kEqualitySquared;
}

bool VectorEquals(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < kEqualitySquared;
}

bool VectorEquals(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < kEqualitySquared;
}

glm::vec2 Normalized(const glm::vec2& v) {
    return NormalizedImpl(v);
}
glm::vec3 Normalized(const glm::vec3& v) {
    return NormalizedImpl(v);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const glm::vec3 z = Normalized(forward);
    if (z == glm::vec3(0)) return glm::quat(1, 0, 0, 0);

    const glm::vec3 side = glm::cross(Normalized(up), z);
    if (glm::length(side) < 1e-6f) {
        // Up gives no sideways direction: take the shortest turn from +z onto forward instead.
        const float d = glm::dot(kForward, z);
        if (d < -0.999999f) return glm::angleAxis(glm::pi<float>(), kUp);
        return glm::normalize(glm::quat(1 + d, glm::cross(kForward, z)));
    }
    const glm::vec3 x = glm::normalize(side);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::vec3 EulerDegrees(const glm::quat& q) {
    // R = Ry(y) * Rx(x) * Rz(z). Its entries (row, column) give the angles:
    //   r12 = -sin x,   r02 / r22 = tan y,   r10 / r11 = tan z.
    // glm matrices are indexed [column][row]. Double precision keeps the round trip tight near the poles.
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(q)));
    const double sinX = std::clamp(-m[2][1], -1.0, 1.0);
    double x, y, z;
    if (std::fabs(sinX) > 1 - 1e-12) {
        // Looking straight up or down: y and z turn about the same axis, so y takes all of it.
        x = std::asin(sinX);
        y = std::atan2(sinX * m[1][0], m[0][0]);
        z = 0;
    } else {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return glm::vec3(static_cast<float>(Degrees(x)), static_cast<float>(Degrees(y)),
                     static_cast<float>(Degrees(z)));
}

glm::quat FromEulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

} // namespace engine
