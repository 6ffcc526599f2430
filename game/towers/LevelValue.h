#pragma once
// Level curves of the towers: a stat, a price or a range read at a soldier's level.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Curve.h"

// The curve at `level`, truncated toward zero as integer stats are. A value that is not a number reads
// 0, and one beyond the 32-bit range the nearest end of it, so a broken curve never makes a wild price.
inline std::int32_t LevelInt(const engine::Curve& curve, int level) {
    const float v = std::trunc(curve.Evaluate(static_cast<float>(level)));
    if (!std::isfinite(v))
        return std::isnan(v) ? 0
                             : (v > 0 ? std::numeric_limits<std::int32_t>::max()
                                      : std::numeric_limits<std::int32_t>::min());
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
