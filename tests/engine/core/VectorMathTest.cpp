#include "engine/core/VectorMath.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace engine;

namespace {

// The same rotation (q and -q turn alike).
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1 - 1e-6f;
}

bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-5f) {
    return glm::length(a - b) < tolerance;
}

float AngleDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

} // namespace

// 1e-5 is exactly at the threshold (1e-5f squared is 9.9999994e-11f), the next float below is inside.
TEST(VectorMath, VectorEqualsAtTheThreshold) {
    const float at = 1e-5f;
    const float below = std::nextafter(at, 0.0f);
    struct Case3 {
        glm::vec3 a, b;
        bool equal;
    };
    const Case3 cases3[] = {
        {{0, 0, 0}, {at, 0, 0}, false},
        {{0, 0, 0}, {0, 0, below}, true},
        {{0, 0, 0}, {0.7e-5f, 0.7e-5f, 0}, true},    // squares add up below the threshold
        {{0, 0, 0}, {0.75e-5f, 0.75e-5f, 0}, false}, // each alone would pass, the sum does not
        {{-3, 2, 1}, {-3, 2, 1}, true},
        {{0, 0, 0}, {0, -1, 0}, false},
    };
    for (const auto& c : cases3)
        EXPECT_EQ(VectorEquals(c.a, c.b), c.equal) << glm::to_string(c.a) << " " << glm::to_string(c.b);

    EXPECT_FALSE(VectorEquals(glm::vec2(0, 0), glm::vec2(0, at)));
    EXPECT_TRUE(VectorEquals(glm::vec2(0, 0), glm::vec2(0, below)));
    // Colours: the alpha counts too.
    EXPECT_FALSE(VectorEquals(Color(1, 0, 0, 0), Color(1, 0, 0, at)));
    EXPECT_TRUE(VectorEquals(Color(1, 0, 0, 0), Color(1, 0, 0, below)));
}

TEST(VectorMath, NormalizedGivesUnitOrZero) {
    struct Case {
        glm::vec3 in, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}}, // a length of exactly 0.00001 is still too short
        {{0, 2e-5f, 0}, {0, 1, 0}},
        {{0, 0, -1e-20f}, {0, 0, 0}},
        {{3, 0, -4}, {0.6f, 0, -0.8f}},
        {{1e30f, 1e30f, 0}, {0.70710678f, 0.70710678f, 0}}, // squares overflow a float
        {{0, 3e-5f, 4e-5f}, {0, 0.6f, 0.8f}},               // squares far below the threshold
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(Normalized(c.in), c.expected)) << glm::to_string(c.in);

    EXPECT_EQ(Normalized(glm::vec2(0, -1e-6f)), glm::vec2(0, 0));
    EXPECT_TRUE(glm::length(Normalized(glm::vec2(-6, 8)) - glm::vec2(-0.6f, 0.8f)) < 1e-6f);
}

TEST(VectorMath, LookRotationTurnsForwardOntoTheDirectionAndKeepsUp) {
    const glm::vec3 directions[] = {kForward, kBack, kLeft, kRight, {1, 0, 1}, {2, 3, -1}};
    for (const auto& d : directions) {
        const glm::quat q = LookRotation(d);
        EXPECT_TRUE(Near(q * kForward, glm::normalize(d))) << glm::to_string(d);
        // The turned x axis stays level and the turned y axis stays on the upper side.
        EXPECT_NEAR((q * kRight).y, 0, 1e-5f) << glm::to_string(d);
        EXPECT_GT((q * kUp).y, 0) << glm::to_string(d);
    }
    EXPECT_TRUE(Near(LookRotation(kBack) * kRight, kLeft)); // a half turn about up, not a roll
    EXPECT_TRUE(SameRotation(LookRotation(kForward), glm::quat(1, 0, 0, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0)));

    // Forward along up has no sideways direction; it still turns +z onto forward.
    EXPECT_TRUE(Near(LookRotation(kUp) * kForward, kUp));
    EXPECT_TRUE(Near(LookRotation(-kUp) * kForward, -kUp));
    EXPECT_TRUE(Near(LookRotation(kForward, kForward) * kForward, kForward));
    EXPECT_TRUE(Near(LookRotation(kBack, kForward) * kForward, kBack));
    // An explicit up: looking right with up along -y is upside down.
    EXPECT_TRUE(Near(LookRotation(kRight, -kUp) * kUp, -kUp));
}

TEST(VectorMath, EulerTurnsZThenXThenY) {
    struct Case {
        glm::vec3 euler, in, out;
    };
    const Case cases[] = {
        {{90, 0, 0}, kForward, -kUp},    {{0, 90, 0}, kForward, kRight}, {{0, 0, 90}, kRight, kUp},
        {{90, 0, 90}, kRight, kForward}, // z first: right -> up, then x: up -> forward
        {{90, 90, 0}, kForward, -kUp},   // x first: forward -> down, which y leaves alone
        {{0, 90, 90}, kRight, kUp},      // z first: right -> up, which y leaves alone
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(FromEulerDegrees(c.euler) * c.in, c.out, 1e-5f)) << glm::to_string(c.euler);
}

TEST(VectorMath, EulerRoundTrip) {
    // Angles as EulerDegrees gives them: each in [0, 360), x within 90 degrees of 0.
    const glm::vec3 angles[] = {{0, 0, 0},          {30, 45, 60}, {350, 10, 200},  {80, 300, 15},
                                {300, 120, 359.5f}, {89, 179, 1}, {271, 0.25f, 90}};
    for (const auto& e : angles) {
        const glm::vec3 back = EulerDegrees(FromEulerDegrees(e));
        for (int i = 0; i < 3; ++i) EXPECT_LT(AngleDifference(back[i], e[i]), 2e-3f) << glm::to_string(e);
    }

    // Any rotation, also straight up or down, survives a trip through Euler angles.
    Random r(17);
    std::vector<glm::quat> rotations = {FromEulerDegrees({90, 30, 40}), FromEulerDegrees({270, 10, 0}),
                                        FromEulerDegrees({-90, 0, 0})};
    for (int i = 0; i < 200; ++i)
        rotations.push_back(glm::normalize(glm::quat(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f),
                                                     r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f))));
    for (const auto& q : rotations) {
        const glm::vec3 e = EulerDegrees(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(FromEulerDegrees(e), q)) << glm::to_string(q) << " -> " << glm::to_string(e);
    }
}
