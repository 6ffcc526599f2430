/*
 * Pins down the engine's random generator: its exact output for a seed, its replay after
 * reseeding, and the limits of its float and integer ranges. FirstOutputs builds a fresh generator
 * per call, so its result depends on the seed alone, and the tests of seeds compare such
 * sequences. The range tests draw thousands of values from fixed seeds, so they give the same
 * result in each run. Float ranges may return both ends and take them in either order; integer
 * ranges leave out the upper bound and give the minimum when empty.
 */
#include "engine/core/Random.h"

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using engine::Random;

namespace {

std::vector<std::uint32_t> FirstOutputs(std::uint64_t seed, int count) {
    Random r(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(r.NextUInt());
    return out;
}

} // namespace

// Replays and seeded runs depend on these exact numbers: they are PCG32's published reference output.
TEST(Random, MatchesPcg32Reference) {
    const std::vector<std::uint32_t> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    EXPECT_EQ(FirstOutputs(42, 6), expected);
}

TEST(Random, SameSeedSameSequenceAndReseedReplays) {
    Random a(7), b(7);
    std::vector<float> first;
    for (int i = 0; i < 200; ++i) {
        // Integer draws on even turns and float draws on odd ones, so the replay also covers the
        // two kinds taking from one shared state.
        const float fa = i % 2 ? a.Value() : static_cast<float>(a.Range(-50, 50));
        const float fb = i % 2 ? b.Value() : static_cast<float>(b.Range(-50, 50));
        EXPECT_EQ(fa, fb) << i;
        first.push_back(fa);
    }
    a.Seed(7);
    for (int i = 0; i < 200; ++i) {
        const float fa = i % 2 ? a.Value() : static_cast<float>(a.Range(-50, 50));
        EXPECT_EQ(fa, first[i]) << i;
    }
}

TEST(Random, DifferentSeedsDiffer) {
    // Includes seeds that differ only above bit 31, which a seed cut to 32 bits would merge.
    const std::uint64_t seeds[] = {0, 1, 2, 1ull << 32, (1ull << 32) + 1, ~0ull};
    std::set<std::vector<std::uint32_t>> seen;
    // insert reports false in second when an equal sequence is already in the set.
    for (const auto seed : seeds) EXPECT_TRUE(seen.insert(FirstOutputs(seed, 4)).second) << seed;
}

TEST(Random, SharedGeneratorFollowsItsSeed) {
    Random::Shared().Seed(99);
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
    EXPECT_EQ(Random::Shared().NextUInt(), FirstOutputs(99, 1)[0]);
}

TEST(Random, FloatRangeStaysInsideAndReachesNearBothEnds) {
    struct Case {
        float a, b;
    };
    // Includes an empty width, swapped ends, and a range at one million, where neighbouring floats
    // are 0.0625 apart and rounding can easily land on an end.
    const Case cases[] = {{0, 1}, {-5, 5}, {2.5f, 2.5f}, {10, 2}, {-1e-3f, 1e-3f}, {1e6f, 1e6f + 1}};
    Random r(3);
    for (const auto& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // Each starts at the opposite end, so draws can only move them outwards. For equal ends
        // both stay put and 0 <= 0 holds.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            const float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        EXPECT_LE(seenLo - lo, (hi - lo) * 0.01f) << c.a << ".." << c.b;
        EXPECT_LE(hi - seenHi, (hi - lo) * 0.01f) << c.a << ".." << c.b;
    }
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, IntRangeHitsEveryValueAndNeverTheUpperBound) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 3}, {-2, 2}, {5, 6}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    Random r(11);
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
    }
    // The whole int range: no overflow in the span.
    for (int i = 0; i < 2000; ++i) EXPECT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, EmptyIntRangeGivesItsMinimum) {
    struct Case {
        int min, max;
    };
    // INT_MAX down to INT_MIN would overflow an int if the span were subtracted before the bounds
    // are compared.
    const Case cases[] = {{5, 5}, {5, 3}, {INT_MAX, INT_MIN}, {-1, -1}};
    Random r(1);
    for (const auto& c : cases) EXPECT_EQ(r.Range(c.min, c.max), c.min) << c.min << ".." << c.max;
}

TEST(Random, IntRangeIsUnbiasedForAwkwardSpans) {
    // A span of 3 * 2^30: a plain remainder would put half of all draws in the lowest third.
    Random r(5);
    const int min = INT_MIN, max = 1 << 30;
    // The span is cut at -2^30. With a remainder, the 2^32 raw values would hit each number of the
    // lowest third twice and the others once.
    const std::int64_t thirdEnd = static_cast<std::int64_t>(min) + (1ll << 30);
    const int draws = 30000;
    int lowest = 0;
    for (int i = 0; i < draws; ++i) lowest += r.Range(min, max) < thirdEnd;
    // The spread expected by chance is about 0.003, so 0.015 leaves ample room, while a share of
    // one half would miss by 0.167.
    EXPECT_NEAR(static_cast<double>(lowest) / draws, 1.0 / 3.0, 0.015);
}
