#include "engine/core/Curve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Slope of the straight line between two keys; keys at the same time (a step) count as flat.
float Secant(const Keyframe& a, const Keyframe& b) {
    const float dt = b.time - a.time;
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

// Automatic tangents, for the keys a designer wrote without any. The goal is a curve that goes through the
// keys the way a designer reads a table of values:
// - an end key takes the slope towards its one neighbour, so two keys make a straight line;
// - an inner key takes the slope between its two neighbours, (v[i+1] - v[i-1]) / (t[i+1] - t[i-1]),
//   so evenly rising values make a straight line too;
// - an inner key that is a peak, a valley or the edge of a flat run gets a flat tangent, and a rising or
//   falling run keeps its tangents within three times its smaller neighbouring slope. Together these keep
//   the curve between the values of every pair of neighbouring keys: a cost that rises from level to level
//   never dips in between, and equal values stay flat.
void SetAutoTangents(std::vector<Keyframe>& keys, const std::vector<bool>& isAuto) {
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        if (!isAuto[i]) continue;
        float slope = 0;
        if (n < 2) {
            slope = 0;
        } else if (i == 0) {
            slope = Secant(keys[0], keys[1]);
        } else if (i == n - 1) {
            slope = Secant(keys[n - 2], keys[n - 1]);
        } else {
            const float left = Secant(keys[i - 1], keys[i]);
            const float right = Secant(keys[i], keys[i + 1]);
            if (left * right > 0) {
                slope = Secant(keys[i - 1], keys[i + 1]);
                const float limit = 3 * std::min(std::fabs(left), std::fabs(right));
                slope = std::clamp(slope, -limit, limit);
            }
        }
        keys[i].inTangent = slope;
        keys[i].outTangent = slope;
    }
}

// The float as the shortest decimal that reads back to it, so files show 0.1 and not 0.100000001490116.
double ShortestDecimal(float f) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

} // namespace

Curve::Curve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    Keyframe a{t0, v0, 0, 0};
    Keyframe b{t1, v1, 0, 0};
    if (t1 < t0) std::swap(a, b);
    const float slope = Secant(a, b);
    a.inTangent = a.outTangent = b.inTangent = b.outTangent = slope;
    return Curve({a, b});
}

Curve Curve::Constant(float v) {
    return Curve({Keyframe{0, v, 0, 0}});
}

std::int32_t Curve::Whole(float value) {
    if (std::isnan(value)) return 0;
    const float nearest = std::round(value);
    const float magnitude = std::fabs(value);
    const float step = std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
    const float hair = std::max(1e-4f, 4 * step);
    const float whole = std::fabs(value - nearest) <= hair ? nearest : std::trunc(value);
    if (whole >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

float Curve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    // The first key after t; the segment is [right - 1, right).
    const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const Keyframe& k) { return time < k.time; });
    if (right == keys.begin()) return keys.front().value;
    if (right == keys.end()) return keys.back().value;
    const Keyframe& a = *(right - 1);
    const Keyframe& b = *right;

    // Cubic Hermite over the segment; the slopes are scaled to the segment's width.
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float Curve::LastKeyTime() const {
    return keys.empty() ? 0.0f : keys.back().time;
}

std::optional<Curve> Curve::FromJson(const nlohmann::json& j, std::string& error) {
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        const auto it = j.find("keys");
        if (it == j.end()) {
            error = "expected \"keys\": [[time, value], ...]";
            return std::nullopt;
        }
        list = &*it;
        if (!list->is_array()) {
            error = "keys: expected an array of keys";
            return std::nullopt;
        }
    } else if (!j.is_array()) {
        error = "expected {\"keys\": [[time, value], ...]} or an array of keys";
        return std::nullopt;
    }

    std::vector<Keyframe> keyframes;
    std::vector<bool> isAuto;
    keyframes.reserve(list->size());
    isAuto.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& k = (*list)[i];
        const std::string where = "keys[" + std::to_string(i) + "]: ";
        const bool goodShape =
            k.is_array() && (k.size() == 2 || k.size() == 4) &&
            std::all_of(k.begin(), k.end(), [](const nlohmann::json& x) { return x.is_number(); });
        if (!goodShape) {
            error = where + "expected [time, value] or [time, value, in, out]";
            return std::nullopt;
        }
        float numbers[4] = {0, 0, 0, 0};
        for (size_t n = 0; n < k.size(); ++n) {
            numbers[n] = static_cast<float>(k[n].get<double>());
            if (!std::isfinite(numbers[n])) {
                error = where + "numbers must be finite and within float range";
                return std::nullopt;
            }
        }
        keyframes.push_back(Keyframe{numbers[0], numbers[1], numbers[2], numbers[3]});
        isAuto.push_back(k.size() == 2);
    }

    // Sort keys and their auto flags together: a designer may list them in any order.
    std::vector<size_t> order(keyframes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keyframes[a].time < keyframes[b].time; });
    std::vector<Keyframe> sorted;
    std::vector<bool> sortedAuto;
    sorted.reserve(order.size());
    sortedAuto.reserve(order.size());
    for (const size_t i : order) {
        sorted.push_back(keyframes[i]);
        sortedAuto.push_back(isAuto[i]);
    }
    SetAutoTangents(sorted, sortedAuto);
    return Curve(std::move(sorted));
}

nlohmann::json Curve::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Keyframe& k : keys) {
        list.push_back({ShortestDecimal(k.time), ShortestDecimal(k.value), ShortestDecimal(k.inTangent),
                        ShortestDecimal(k.outTangent)});
    }
    return nlohmann::json{{"keys", std::move(list)}};
}

} // namespace engine
