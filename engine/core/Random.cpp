#include "engine/core/Random.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
// The increment picks one of PCG's streams; every generator here uses the same one, so the seed alone
// decides the sequence. (This is the stream of PCG's published reference output for sequence 54.)
constexpr std::uint64_t kIncrement = (54ull << 1u) | 1u;

constexpr float kValueSteps = 16777215.0f; // 2^24 - 1: the top 24 bits map onto [0, 1] exactly

} // namespace

Random::Random(std::uint64_t seed) {
    Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
    // PCG's own seeding: step once from zero, add the seed, step again.
    state = 0;
    NextUInt();
    state += seed;
    NextUInt();
}

std::uint32_t Random::NextUInt() {
    const std::uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::Value() {
    return static_cast<float>(NextUInt() >> 8) / kValueSteps;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float v = Value();
    const float r = minInclusive + (maxInclusive - minInclusive) * v;
    // Rounding may step one ulp past a bound; clamp keeps the promise of the range.
    return std::clamp(r, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Reject the lowest (2^32 mod span) outputs so every remainder is equally likely.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t r = NextUInt();
    while (r < threshold) r = NextUInt();
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + r % span);
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

} // namespace engine
