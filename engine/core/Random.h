// The engine's seeded random numbers: the same seed gives the same numbers on every platform and compiler.
#pragma once

#include <cstdint>

namespace engine {

// PCG32 (XSH-RR output of a 64-bit linear congruential generator). The mapping of its output to floats
// and integer ranges is ours too, so no standard library distribution changes a replay.
class Random {
public:
    explicit Random(std::uint64_t seed = 0);
    void Seed(std::uint64_t seed);

    // The next 32 random bits.
    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included (24-bit steps).
    float Value();
    // Uniform between the two bounds, both included; the bounds may come in either order.
    float Range(float minInclusive, float maxInclusive);
    // Uniform over [minInclusive, maxExclusive), unbiased; returns minInclusive when maxExclusive <=
    // minInclusive.
    int Range(int minInclusive, int maxExclusive);

    // The engine's general-purpose generator; the program seeds it with --seed.
    static Random& Shared();

private:
    std::uint64_t state = 0;
};

} // namespace engine
