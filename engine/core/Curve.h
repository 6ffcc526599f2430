// Keyed curves set by designers: level curves (a stat, cost or reward per level), speed curves over time.
#pragma once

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
