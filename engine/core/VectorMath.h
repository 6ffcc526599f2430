// Vector, rotation and colour helpers shared by the engine and the game.
#pragma once

#include <cstring>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// r, g, b, a, each in 0..1.
using Color = glm::vec4;

// World axes: +y is up, +z is forward.
inline constexpr glm::vec3 kForward{0, 0, 1};
inline constexpr glm::vec3 kBack{0, 0, -1};
inline constexpr glm::vec3 kLeft{-1, 0, 0};
inline constexpr glm::vec3 kRight{1, 0, 0};
inline constexpr glm::vec3 kUp{0, 1, 0};

// Two vectors (or colours) are equal when the sum of their squared component differences is below
// 9.9999994e-11, i.e. they lie closer than about 1e-5 to each other.
bool VectorEquals(const glm::vec2& a, const glm::vec2& b);
bool VectorEquals(const glm::vec3& a, const glm::vec3& b);
bool VectorEquals(const glm::vec4& a, const glm::vec4& b);

// Whether two values (vectors, rotations, matrices) are equal bit for bit: how a value kept to tell a
// change compares with a new one (a NaN set again is no change, -0 for 0 is one).
template <class T> bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The unit vector along v, or the zero vector when v is no longer than 0.00001.
glm::vec2 Normalized(const glm::vec2& v);
glm::vec3 Normalized(const glm::vec3& v);

// The rotation that turns +z onto forward and keeps +y as close to up as it can. A zero forward gives the
// identity; a forward parallel to up gives the shortest turn from +z onto forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);

// Euler angles in degrees as content files write rotations: the rotation turns about z first, then x,
// then y (q = qY * qX * qZ). EulerDegrees returns each angle in [0, 360); when x is +-90 degrees (z and y
// turn about the same axis) the whole turn is given to y and z is 0.
glm::vec3 EulerDegrees(const glm::quat& q);
glm::quat FromEulerDegrees(const glm::vec3& degrees);

} // namespace engine
