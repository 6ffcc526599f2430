#pragma once
// Level curves of the towers: a stat, a price or a range read at a soldier's level.
#include <cstdint>

#include "engine/core/Curve.h"

// The curve at `level` as integer stats read it (engine::Curve::Whole): truncated toward zero, a float
// hair below a whole number counted whole, not a number 0, the 32-bit range kept.
inline std::int32_t LevelInt(const engine::Curve& curve, int level) {
    return curve.EvaluateWhole(static_cast<float>(level));
}
