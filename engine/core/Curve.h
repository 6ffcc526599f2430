// Keyed curves set by designers: level curves (a stat, cost or reward per level), speed curves over time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// One key of a curve. Tangents are slopes (value per unit of time) on either side of the key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key from the left
    float outTangent = 0; // slope leaving the key to the right
};

// A curve through its keys, smooth between them (cubic Hermite) and held at the end keys' values outside.
class Curve {
public:
    Curve() = default;
    // Keys in any order; they are sorted by time (keys with the same time keep their order and make a step).
    explicit Curve(std::vector<Keyframe> keys);

    // A straight line through (t0, v0) and (t1, v1), held flat outside them.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // The same value everywhere.
    static Curve Constant(float v);

    // The curve's value at t: 0 for an empty curve, the key's value for a single key, the first or last
    // key's value before the first or after the last key.
    float Evaluate(float t) const;
    // The value at t as a whole number, as integer stats read a level curve: see Whole.
    std::int32_t EvaluateWhole(float t) const { return Whole(Evaluate(t)); }
    // A value truncated toward zero, except that one within a hair of a whole number reads as that
    // number: the curve's float arithmetic gives 7.9999995 for a key of 8, and a stat one low would be
    // a plain error. The hair is 0.0001, or four float steps for values too large for that. Not a
    // number reads 0; beyond the 32-bit range, the nearest end of it.
    static std::int32_t Whole(float value);
    // The time of the last key (the highest level of a level curve); 0 for an empty curve.
    float LastKeyTime() const;
    const std::vector<Keyframe>& Keys() const { return keys; }
    bool Empty() const { return keys.empty(); }

    // Reads {"keys": [[time, value], [time, value, inTangent, outTangent], ...]} or the bare array of keys.
    // Keys without tangents get automatic ones (see Curve.cpp). On bad input returns nothing and says
    // which key is wrong in error.
    static std::optional<Curve> FromJson(const nlohmann::json& j, std::string& error);
    // Writes {"keys": [[time, value, inTangent, outTangent], ...]}, every key with its tangents.
    nlohmann::json ToJson() const;

private:
    std::vector<Keyframe> keys; // sorted by time
};

} // namespace engine
