/*
 * Checks curves built from JSON, from keyframes and from the Constant and Linear helpers: values
 * between and outside the keys, automatic tangents, whole-number results, error texts and writing
 * back to JSON. Valid JSON goes through the Parse helper, which fails the running test with the
 * reader's error, while the test of bad input calls Curve::FromJson itself to compare that error.
 * Many expected values are worked out by hand, so a change to the interpolation or tangent rules
 * shows up as different numbers.
 */
#include "engine/core/Curve.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::Curve;
using engine::Keyframe;
using nlohmann::json;

namespace {

Curve Parse(const json& j) {
    std::string error;
    const auto curve = Curve::FromJson(j, error);
    // Records the failure without stopping the test, so the return below still needs a curve to
    // hand back when there is none.
    EXPECT_TRUE(curve.has_value()) << j.dump() << ": " << error;
    return curve.value_or(Curve());
}

} // namespace

// Level tables as a designer writes them: one value per level 1..5, no tangents.
TEST(Curve, LevelTableHitsKeysStaysBetweenThemAndClampsOutside) {
    const std::vector<std::vector<float>> tables = {
        {10, 15, 25, 40, 60},      // a rising cost
        {100, 80, 50, 45, 10},     // a falling delay
        {10, 10, 10, 40, 40},      // flat runs
        {1, 5, 2, 8, 3},           // up and down
        {0, 0.5f, 100, 101, 1000}, // uneven steps
    };
    for (const auto& values : tables) {
        json keys = json::array();
        // Levels count from 1, so the first table becomes [[1, 10], [2, 15], [3, 25], [4, 40], [5,
        // 60]].
        for (size_t i = 0; i < values.size(); ++i) keys.push_back({static_cast<int>(i + 1), values[i]});
        const Curve curve = Parse({{"keys", keys}});
        const std::string name = keys.dump();

        EXPECT_EQ(curve.LastKeyTime(), 5.0f) << name;
        // Compared exactly: at a key the stored value must come back without rounding error.
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(curve.Evaluate(i + 1.0f), values[i]) << name;
        for (const float below : {0.999f, 0.0f, -1000.0f})
            EXPECT_EQ(curve.Evaluate(below), values.front()) << name;
        for (const float above : {5.001f, 6.0f, 1e9f})
            EXPECT_EQ(curve.Evaluate(above), values.back()) << name;

        // Between two levels the value never leaves the range of the two keys: no dip before a rise,
        // no bump on a flat run.
        for (size_t i = 0; i + 1 < values.size(); ++i) {
            const float lo = std::min(values[i], values[i + 1]);
            const float hi = std::max(values[i], values[i + 1]);
            for (float s = 0.05f; s < 1; s += 0.05f) {
                const float v = curve.Evaluate(i + 1 + s);
                // The margin allows for float rounding, since near 1000 neighbouring floats are
                // about 6e-5 apart.
                EXPECT_GE(v, lo - 1e-4f) << name << " at " << i + 1 + s;
                EXPECT_LE(v, hi + 1e-4f) << name << " at " << i + 1 + s;
            }
        }
    }
}

TEST(Curve, HermiteUsesLeftOutTangentAndRightInTangentScaledByWidth) {
    // The unused tangents are wild so that reading the wrong side shows at once.
    const Curve curve({Keyframe{0, 0, 99, 2}, Keyframe{2, 4, -1, -99}});
    // By hand, with s = t / 2 and width 2:
    //   v = h00(s)*0 + h10(s)*2*2 + h01(s)*4 + h11(s)*2*(-1)
    //   s = 0.5:  h10 = 0.125, h01 = 0.5, h11 = -0.125           -> 0.5 + 2 + 0.25 = 2.75
    //   s = 0.25: h10 = 0.140625, h01 = 0.15625, h11 = -0.046875  -> 0.5625 + 0.625 + 0.09375 = 1.28125
    struct Case {
        float t, expected;
    };
    // The last two cases are the ends, where the tangents have no weight and the key's own value
    // must come out.
    const Case cases[] = {{1.0f, 2.75f}, {0.5f, 1.28125f}, {0.0f, 0.0f}, {2.0f, 4.0f}};
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
}

TEST(Curve, AutoTangentsKeepLinesStraightAndEqualValuesFlat) {
    struct Case {
        json keys;
        float slope, intercept; // the curve must be slope * t + intercept from its first to its last key
        float from, to;
    };
    // Slope and intercept follow from the keys: (0, 5) to (1, 3) falls by 2 over a width of 1,
    // which gives -2 * t + 5.
    const Case cases[] = {
        {json::parse("[[1, 10], [10, 100]]"), 10, 0, 1, 10},
        {json::parse("[[1, 10], [2, 20], [5, 50], [6, 60]]"), 10, 0, 1, 6}, // even slope, uneven spacing
        {json::parse("[[10, 100], [1, 10], [4, 40]]"), 10, 0, 1, 10},       // keys out of order
        {json::parse("[[1, 7], [3, 7], [8, 7]]"), 0, 7, 1, 8},
        {json::parse("[[0, 5], [1, 3]]"), -2, 5, 0, 1},
    };
    for (const auto& c : cases) {
        const Curve curve = Parse(c.keys);
        // Steps of 1/64 of the range land between the keys, where a wrong tangent would bend the
        // line even though the keys themselves still match.
        for (float t = c.from; t <= c.to; t += (c.to - c.from) / 64)
            EXPECT_NEAR(curve.Evaluate(t), c.slope * t + c.intercept, 1e-3f) << c.keys.dump() << " at " << t;
    }
}

TEST(Curve, GivenTangentsAreKeptBesideAutoOnes) {
    // The middle key gives its own tangents, while the outer two leave theirs to be worked out.
    const Curve curve = Parse(json::parse(R"({"keys": [[0, 0], [1, 1, 5, 6], [3, 1]]})"));
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[1].inTangent, 5.0f);
    EXPECT_EQ(curve.Keys()[1].outTangent, 6.0f);
    EXPECT_EQ(curve.Keys()[0].outTangent, 1.0f); // towards its only neighbour
    // From (1, 1) to (3, 1) the slope is 0, and the 6 given on the middle key does not carry over.
    EXPECT_EQ(curve.Keys()[2].inTangent, 0.0f);
}

TEST(Curve, SmallAndDegenerateCurves) {
    struct Case {
        const char* name;
        Curve curve;
        float t, expected;
    };
    // Two keys at the same time make a step: at t = 1 the later key holds and gives 5, while 0.999
    // still gives 0. Linear puts its ends in time order, so 3.5 between (2, 10) and (4, 20) gives
    // 10 + 1.5 * 5 = 17.5.
    const Case cases[] = {
        {"empty", Curve(), 3, 0},
        {"one key, before", Parse(json::parse("[[2, 9]]")), -5, 9},
        {"one key, after", Parse(json::parse("[[2, 9]]")), 50, 9},
        {"constant", Curve::Constant(4.5f), 123, 4.5f},
        {"linear, middle", Curve::Linear(2, 10, 4, 20), 3, 15},
        {"linear given backwards", Curve::Linear(4, 20, 2, 10), 3.5f, 17.5f},
        {"step, just before", Parse(json::parse("[[0, 0], [1, 0], [1, 5], [2, 5]]")), 0.999f, 0},
        {"step, at", Parse(json::parse("[[0, 0], [1, 0], [1, 5], [2, 5]]")), 1, 5},
        {"step, after", Parse(json::parse("[[0, 0], [1, 0], [1, 5], [2, 5]]")), 1.5f, 5},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
    EXPECT_TRUE(Curve().Empty());
    EXPECT_EQ(Curve().LastKeyTime(), 0.0f);
    // A list without keys is valid input and gives an empty curve, not an error.
    EXPECT_TRUE(Parse(json::parse(R"({"keys": []})")).Empty());
}

TEST(Curve, BadJsonNamesTheKey) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A key has two numbers or four, as tangents come in pairs, so three or five are refused.
    // Booleans and numeric strings are not converted. 1e300 is a valid JSON number but does not
    // fit a float. Indexes count from 0.
    const Case cases[] = {
        {R"({"keys": [[0, 1], [1]]})", "keys[1]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, 1], [1, 2, 3]])", "keys[1]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, 1], [1, 2], ["3", 2]])", "keys[2]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, true]])", "keys[0]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, 1], {"time": 1, "value": 2}])", "keys[1]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, 1], [1, 2, 0, 0, 0]])", "keys[1]: expected [time, value] or [time, value, in, out]"},
        {R"([[0, 1], [1, 1e300]])", "keys[1]: numbers must be finite and within float range"},
        {R"({"keys": 5})", "keys: expected an array of keys"},
        {R"({"key": [[0, 1]]})", R"(expected "keys": [[time, value], ...])"},
        {R"("rising")", R"(expected {"keys": [[time, value], ...]} or an array of keys)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Curve::FromJson(json::parse(c.text), error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Curve, WholeNumbersTruncateButAFloatHairBelowAWholeNumberCountsWhole) {
    struct Case {
        float value;
        std::int32_t whole;
    };
    // The allowance grows with the value: 0.9998 is 0.0002 short of 1 and gives 0, while 1e6 -
    // 0.0625, one float step below a million, gives 1000000. Otherwise the fraction is cut towards
    // zero, so -2.5 gives -2. Values beyond the 32-bit range stop at its ends, and NaN gives 0.
    const Case cases[] = {
        {7.9999995f, 8},
        {8.0f, 8},
        {8.00001f, 8},
        {7.9f, 7},
        {7.99f, 7},
        {-2.9999998f, -3},
        {-2.5f, -2},
        {0.99995f, 1},
        {0.9998f, 0},
        {1e6f - 0.0625f, 1000000},
        {1e6f - 0.5f, 999999},
        {3e9f, 2147483647},
        {-3e9f, -2147483647 - 1},
        {std::nanf(""), 0},
        {INFINITY, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(Curve::Whole(c.value), c.whole) << c.value;
    // A straight line between whole values meets the whole numbers between them.
    const Curve line = Curve::Linear(0, 3, 20, 15);
    // The line rises 12 over 20 levels, so every fifth level meets a whole value: 3, 6, 9, 12 and
    // 15. The integer division is therefore exact.
    for (int level = 0; level <= 20; level += 5)
        EXPECT_EQ(line.EvaluateWhole(level), 3 + level * 12 / 20) << level;
}

TEST(Curve, JsonRoundTripWritesEveryTangent) {
    const Curve curve({Keyframe{0, 0.1f, 0, 0.5f}, Keyframe{2, 1, 0.25f, -3}});
    // Widened to double, 0.1f would print as 0.10000000149011612, so ToJson has to write the short
    // form that still reads back as the same float.
    EXPECT_EQ(curve.ToJson().dump(), R"({"keys":[[0.0,0.1,0.0,0.5],[2.0,1.0,0.25,-3.0]]})");

    // Auto tangents are written out, so reading the file back gives the same curve.
    const Curve level = Parse(json::parse("[[1, 10], [2, 13.7], [3, 40], [7, 41]]"));
    const Curve again = Parse(level.ToJson());
    ASSERT_EQ(again.Keys().size(), level.Keys().size());
    for (size_t i = 0; i < level.Keys().size(); ++i) {
        const Keyframe& a = level.Keys()[i];
        const Keyframe& b = again.Keys()[i];
        // Exact equality, for the tangents too: they must be read back as given, not worked out
        // afresh.
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.inTangent, b.inTangent);
        EXPECT_EQ(a.outTangent, b.outTangent);
    }
}
