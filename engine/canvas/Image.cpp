/*
 * Turns an image's fill settings into the polygon that shows within a given rectangle. Bars come
 * out as smaller boxes, radial fills as a fan around a pivot. For a fan, RadialFor picks the pivot
 * and angles, Exit finds where the first and last rays meet the edge, and the corners passed
 * between them go in by sweep order.
 */
#include "engine/canvas/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from a point inside (or on the edge of) a rectangle leaves it.
glm::vec2 Exit(const Rect& r, glm::vec2 from, float degrees) {
    glm::vec2 d{std::cos(degrees * kPi / 180.0f), std::sin(degrees * kPi / 180.0f)};
    // Rays along an edge must stay on it: a sine of 1e-8 would leave the rectangle at once.
    if (std::abs(d.x) < 1e-6f) d.x = 0;
    if (std::abs(d.y) < 1e-6f) d.y = 0;
    const glm::vec2 lo = r.min, hi = r.Max();
    // The nearest side the ray heads for decides t. At least one component of d is non-zero after
    // the snapping, so t ends finite; the final clamp removes rounding past the edge.
    float t = INFINITY;
    if (d.x > 0) t = std::min(t, (hi.x - from.x) / d.x);
    if (d.x < 0) t = std::min(t, (lo.x - from.x) / d.x);
    if (d.y > 0) t = std::min(t, (hi.y - from.y) / d.y);
    if (d.y < 0) t = std::min(t, (lo.y - from.y) / d.y);
    glm::vec2 p = from + d * std::max(t, 0.0f);
    return glm::clamp(p, lo, hi);
}

struct Radial {
    glm::vec2 centre;
    float low;   // the first angle of the interior, degrees counter-clockwise from +x
    float range; // degrees
};

// The tables are indexed by origin without a check, so the caller must bring it into 0 to 3 first.
Radial RadialFor(FillMethod method, int origin, const Rect& r) {
    const glm::vec2 lo = r.min, hi = r.Max(), mid = r.Center();
    switch (method) {
    case FillMethod::Radial90: {
        const Radial corners[] = {
            {lo, 0, 90}, {{lo.x, hi.y}, 270, 90}, {hi, 180, 90}, {{hi.x, lo.y}, 90, 90}};
        return corners[origin];
    }
    case FillMethod::Radial180: {
        const Radial edges[] = {{{mid.x, lo.y}, 0, 180},
                                {{lo.x, mid.y}, 270, 180},
                                {{mid.x, hi.y}, 180, 180},
                                {{hi.x, mid.y}, 90, 180}};
        return edges[origin];
    }
    default: {
        // A whole turn: "low" is where the sweep starts whichever way it turns.
        const float starts[] = {270, 0, 90, 180};
        return {mid, starts[origin], 360};
    }
    }
}

} // namespace

float Image::FillAmount() const {
    // Clamped again on reading because Fields binds fillAmount_ directly, past SetFillAmount. NaN
    // needs its own test, since std::clamp would return it unchanged.
    return std::isnan(fillAmount_) ? 0.0f : std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

std::vector<glm::vec2> Image::VisiblePolygon(const Rect& r) const {
    std::vector<glm::vec2> out;
    VisiblePolygon(r, out);
    return out;
}

void Image::VisiblePolygon(const Rect& r, std::vector<glm::vec2>& out) const {
    out.clear();
    // The negated tests make a NaN size give an empty polygon too.
    if (!(r.size.x > 0) || !(r.size.y > 0)) return;
    const glm::vec2 lo = r.min, hi = r.Max();
    auto box = [&out](glm::vec2 a, glm::vec2 b) { out.insert(out.end(), {a, {b.x, a.y}, b, {a.x, b.y}}); };
    if (type != ImageType::Filled) return box(lo, hi);
    const float amount = FillAmount();
    if (amount <= 0) return;
    const int maxOrigin = fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical ? 1 : 3;
    const int origin = fillOrigin >= 0 && fillOrigin <= maxOrigin ? fillOrigin : 0;

    switch (fillMethod) {
    case FillMethod::Horizontal: {
        // A width of 200 at amount 0.25 gives w = 50, taken from the right for origin 1.
        const float w = r.size.x * amount;
        return origin == 1 ? box({hi.x - w, lo.y}, hi) : box(lo, {lo.x + w, hi.y});
    }
    case FillMethod::Vertical: {
        const float h = r.size.y * amount;
        return origin == 1 ? box({lo.x, hi.y - h}, hi) : box(lo, {hi.x, lo.y + h});
    }
    default:
        break;
    }

    const Radial radial = RadialFor(fillMethod, origin, r);
    const float direction = fillClockwise ? -1.0f : 1.0f;
    // A clockwise quarter or half turn starts at the far end of the interior. Radial90 at origin 0
    // spans 0 to 90 degrees, so at amount 0.75 it starts at 90 and turns 67.5, down to 22.5.
    const float start = fillClockwise && radial.range < 360 ? radial.low + radial.range : radial.low;
    const float sweep = radial.range * amount;

    out.push_back(radial.centre);
    out.push_back(Exit(r, radial.centre, start));
    // The corners the sweep passes, in the order it passes them.
    std::array<std::pair<float, glm::vec2>, 4> corners;
    std::size_t passed = 0;
    for (const glm::vec2 c : {lo, glm::vec2{hi.x, lo.y}, hi, glm::vec2{lo.x, hi.y}}) {
        const glm::vec2 d = c - radial.centre;
        if (glm::length(d) < 1e-6f) continue;
        // The turn from start to this corner, wrapped into 0 to 360. The margins below drop
        // corners lying on the first or last ray, whose points Exit already supplies. For that
        // Radial90 fill on a square, the upper right corner has 45 and is kept; the upper left has
        // 0 and is dropped.
        float along = (std::atan2(d.y, d.x) * 180.0f / kPi - start) * direction;
        along = std::fmod(along, 360.0f);
        if (along < 0) along += 360.0f;
        if (along > 1e-3f && along < sweep - 1e-3f) corners[passed++] = {along, c};
    }
    // The loop visits corners counter-clockwise from the lower left, which need not match the
    // sweep's start or direction.
    std::sort(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(passed),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < passed; ++k) out.push_back(corners[k].second);
    out.push_back(Exit(r, radial.centre, start + direction * sweep));
}

void Image::Fields(FieldList<Image>& f) {
    f.Add("color", &Image::color).Add("sprite", &Image::sprite).Add("raycastTarget", &Image::raycastTarget);
    f.Add("type", &Image::type)
        .Add("fillMethod", &Image::fillMethod)
        .Add("fillAmount", &Image::fillAmount_)
        .Add("fillOrigin", &Image::fillOrigin)
        .Add("fillClockwise", &Image::fillClockwise);
}

} // namespace engine
