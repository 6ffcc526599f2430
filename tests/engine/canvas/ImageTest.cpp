/*
 * Checks how an image turns its fill settings into a visible polygon: the range of the amount,
 * fill fields read from content JSON, and how much of a rectangle shows on which side. The polygon
 * tests measure area and the mean of the vertices, so any starting vertex and either winding pass.
 * The content test goes through the fixture's Load; the others set up a bare Image and need no
 * scene.
 */
#include "engine/canvas/Image.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "CanvasTestKit.h"

using engine::FillMethod;
using engine::Image;
using engine::ImageType;

namespace {

TEST(ImageFill, AmountStaysWithinZeroAndOne) {
    // A NaN compares false with both limits, so a clamp made of plain comparisons would let it
    // through; it has to read as 0. Infinity is above the range and reads as 1.
    const float cases[][2] = {{-0.5f, 0},
                              {0, 0},
                              {0.3f, 0.3f},
                              {1, 1},
                              {1.7f, 1},
                              {std::numeric_limits<float>::quiet_NaN(), 0},
                              {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& [given, expected] : cases) {
        Image image;
        image.SetFillAmount(given);
        // The comparison is exact, so a value already in range, such as 0.3f, must come back
        // unchanged.
        EXPECT_EQ(image.FillAmount(), expected) << given;
    }
}

using ImageContent = canvas_test::CanvasFixture;

// The 3 lies outside the range on purpose: an amount read from a field must end up as limited as
// one given to SetFillAmount.
TEST_F(ImageContent, AFillAmountFromContentReadsClamped) {
    auto& o = Load(R"({"objects": [{"name": "Bar", "components": [
        {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360", "fillAmount": 3, "fillOrigin": 2}}]}]})");
    const Image& image = *o.GetComponent<Image>();
    EXPECT_EQ(image.FillAmount(), 1);
    EXPECT_EQ(image.fillMethod, FillMethod::Radial360);
    EXPECT_EQ(image.fillOrigin, 2);
}

// The cross products of the edges add up to twice the signed area, and the modulo closes the last
// edge. A triangle (0, 0), (2, 0), (0, 2) sums to 4 and gives 2. Taking the absolute value makes
// the winding direction irrelevant, but the points must follow the outline in order.
float Area(const std::vector<glm::vec2>& p) {
    float twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

// Divides by the number of points, so the polygon must not be empty; the caller asserts that
// first.
glm::vec2 Mean(const std::vector<glm::vec2>& p) {
    glm::vec2 sum{0.0f};
    for (const auto& q : p) sum += q;
    return sum / static_cast<float>(p.size());
}

// The visible part of a 200 x 100 bar at (10, 20): how much of it shows, and on which side.
TEST(ImageFill, VisiblePartGrowsFromTheOrigin) {
    struct Case {
        const char* what;
        ImageType type;
        FillMethod method;
        // For a horizontal fill 0 is the left and 1 the right, for a vertical one the bottom and
        // the top; for a whole turn 0 is the bottom and 2 the top.
        int origin;
        bool clockwise;
        float amount;
        float area; // fraction of the bar
        glm::vec2
            where; // a point the visible part leans to (its vertices' mean is closer to it than the centre)
    };
    // The bar spans x 10 to 210 and y 20 to 120, with y growing upwards.
    const engine::Rect bar{{10, 20}, {200, 100}};
    const glm::vec2 centre = bar.Center();
    // For example, 0.3 from the left leaves x 10 to 70: 60 x 100 is 6000 of 20000, and the mean
    // (40, 70) is 30 away from (10, 70), while the centre is 100 away.
    const Case cases[] = {
        {"simple ignores the fill", ImageType::Simple, FillMethod::Horizontal, 0, true, 0.2f, 1, centre},
        {"from the left", ImageType::Filled, FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {10, 70}},
        {"from the right", ImageType::Filled, FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {210, 70}},
        {"from the bottom", ImageType::Filled, FillMethod::Vertical, 0, true, 0.25f, 0.25f, {110, 20}},
        {"from the top", ImageType::Filled, FillMethod::Vertical, 1, true, 0.25f, 0.25f, {110, 120}},
        {"whole turn, full", ImageType::Filled, FillMethod::Radial360, 0, true, 1, 1, centre},
        {"whole turn, half clockwise from the bottom",
         ImageType::Filled,
         FillMethod::Radial360,
         0,
         true,
         0.5f,
         0.5f,
         {10, 70}},
        {"whole turn, half counter-clockwise",
         ImageType::Filled,
         FillMethod::Radial360,
         0,
         false,
         0.5f,
         0.5f,
         {210, 70}},
        {"whole turn, a quarter from the top",
         ImageType::Filled,
         FillMethod::Radial360,
         2,
         true,
         0.25f,
         0.25f,
         {210, 120}},
        {"half turn about the bottom, half",
         ImageType::Filled,
         FillMethod::Radial180,
         0,
         true,
         0.5f,
         0.5f,
         {10, 120}},
        {"quarter turn about the lower left, full", ImageType::Filled, FillMethod::Radial90, 0, true, 1, 1,
         centre},
        {"origin out of range counts as 0",
         ImageType::Filled,
         FillMethod::Horizontal,
         9,
         true,
         0.5f,
         0.5f,
         {10, 70}},
    };
    for (const auto& c : cases) {
        Image image;
        image.type = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.amount);
        const auto polygon = image.VisiblePolygon(bar);
        ASSERT_FALSE(polygon.empty()) << c.what;
        EXPECT_NEAR(Area(polygon) / (200 * 100), c.area, 1e-4f) << c.what;
        // A point equal to the centre marks a full bar that leans nowhere; the strict comparison
        // below could not hold there, as both distances are 0.
        if (c.where != centre) {
            EXPECT_LT(glm::length(Mean(polygon) - c.where), glm::length(centre - c.where)) << c.what;
        }
        // Area and side alone would accept a shape that spills over the edge, so each vertex is
        // held to the bar, with a little room for rounding.
        for (const auto& p : polygon) {
            EXPECT_GE(p.x, 10 - 1e-3f) << c.what;
            EXPECT_LE(p.x, 210 + 1e-3f) << c.what;
            EXPECT_GE(p.y, 20 - 1e-3f) << c.what;
            EXPECT_LE(p.y, 120 + 1e-3f) << c.what;
        }
    }
}

TEST(ImageFill, NothingShowsAtZeroOrWithoutArea) {
    Image image;
    image.type = ImageType::Filled;
    image.SetFillAmount(0);
    EXPECT_TRUE(image.VisiblePolygon({{0, 0}, {100, 100}}).empty());
    // The amount is full here, so the empty result comes from the rectangle's zero width.
    image.SetFillAmount(1);
    EXPECT_TRUE(image.VisiblePolygon({{0, 0}, {0, 100}}).empty());
}

} // namespace
