/*
 * Checks how a hit flash is timed, mixed into the drawn colour and spread over renderers. The
 * fixture puts two red boxes under one object, then adds a Highlight that collects both. Tests
 * start a flash, run frames of fixed length and compare the remaining amount, or the colour a
 * renderer would draw with. Renderers added or moved later are taken in or let go by Refresh, so
 * the order of building and refreshing matters.
 */
#include "engine/render/Highlight.h"

#include <glm/geometric.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

using namespace engine;

namespace {

// At this step 0.2 s of flash is 12 frames, so the frame counts below fall on exact quarters of
// it.
constexpr double kFrame = 1.0 / 60;

testing::AssertionResult SameColor(const Color& actual, const Color& expected) {
    if (glm::distance(actual, expected) < 1e-5f) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << glm::to_string(actual) << " instead of " << glm::to_string(expected);
}

// A car part: a highlight on the part's object, renderers on it and below it.
class HighlightFixture : public testing::Test {
protected:
    // The highlight is added last because it collects the renderers that exist at that moment;
    // added earlier, it would miss the wheel until a Refresh.
    HighlightFixture() {
        red = RenderWorld::Current().Materials().Add("Red", Color(1, 0, 0, 1));
        part = &engine.CreateObject("Part");
        body = &AddRenderer(*part);
        wheel = &AddRenderer(engine.CreateObject("Wheel", &part->transform()));
        highlight = &part->AddComponent<Highlight>();
    }
    MeshRenderer& AddRenderer(SceneObject& o) {
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = "Box";
        r.sharedMaterial = red;
        return r;
    }
    Color Drawn(const MeshRenderer& r) { return r.DrawColor(r.GetModel()->parts.front()); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(kFrame);
    }

    // Declared first, so it is built before the material library is used and destroyed after the
    // material pointer is released. The raw pointers below own nothing.
    Engine engine;
    std::shared_ptr<Material> red;
    SceneObject* part = nullptr;
    MeshRenderer* body = nullptr;
    MeshRenderer* wheel = nullptr;
    Highlight* highlight = nullptr;
};

} // namespace

TEST_F(HighlightFixture, HitFlashDecaysToZeroOverItsDurationOfGameTime) {
    highlight->flashDuration = 0.2f;
    EXPECT_EQ(highlight->FlashAmount(), 0) << "no flash before a hit";
    // Moves the clock off zero, so a flash timed from the engine's start instead of from the hit
    // would fail.
    Run(3);
    highlight->HitFlash();
    EXPECT_FLOAT_EQ(highlight->FlashAmount(), 1);
    const struct {
        int frames; // since the hit
        float amount;
    } expected[] = {{3, 0.75f}, {6, 0.5f}, {9, 0.25f}, {12, 0}, {30, 0}};
    int ran = 0;
    for (const auto& e : expected) {
        Run(e.frames - ran);
        ran = e.frames;
        EXPECT_NEAR(highlight->FlashAmount(), e.amount, 1e-4f) << e.frames << " frames after the hit";
    }

    // Slowed game time slows the flash; real time does not count.
    highlight->HitFlash();
    Time::SetTimeScale(0.5f);
    // Six frames at half speed are 0.05 s of game time, a quarter of 0.2 s, which leaves 0.75.
    Run(6);
    EXPECT_NEAR(highlight->FlashAmount(), 0.75f, 1e-4f);
    Time::SetTimeScale(0);
    Run(60);
    EXPECT_NEAR(highlight->FlashAmount(), 0.75f, 1e-4f);
}

TEST_F(HighlightFixture, FlashTintsEveryRendererUnderTheObject) {
    highlight->flashColor = Color(1, 1, 1, 1);
    highlight->flashDuration = 0.2f;
    highlight->HitFlash();
    EXPECT_TRUE(SameColor(Drawn(*body), Color(1, 1, 1, 1)));
    EXPECT_TRUE(SameColor(Drawn(*wheel), Color(1, 1, 1, 1)));
    Run(6); // half way
    // Half of the way from red to white: green and blue rise from 0 to 0.5 while red stays 1.
    EXPECT_TRUE(SameColor(Drawn(*wheel), Color(1, 0.5f, 0.5f, 1)));
    Run(6);
    EXPECT_TRUE(SameColor(Drawn(*body), Color(1, 0, 0, 1)));

    // The flash colour's alpha is how far the colours go.
    highlight->flashColor = Color(0, 0, 1, 0.5f);
    highlight->HitFlash();
    // Amount 1 times alpha 0.5 goes halfway from red to blue; the drawn alpha stays 1.
    EXPECT_TRUE(SameColor(Drawn(*body), Color(0.5f, 0, 0.5f, 1)));

    // A disabled highlight shows no flash.
    highlight->SetEnabled(false);
    EXPECT_TRUE(SameColor(Drawn(*body), Color(1, 0, 0, 1)));
}

TEST_F(HighlightFixture, OneOffFlashKeepsTheDesignersSettings) {
    highlight->flashColor = Color(1, 1, 1, 1);
    highlight->flashDuration = 0.2f;
    highlight->HitFlash(Color(0, 1, 0, 1), 1.0f);
    // The one-off length of 1 s applies: 30 frames leave half. The field's 0.2 s would have ended
    // after 12.
    Run(30);
    EXPECT_NEAR(highlight->FlashAmount(), 0.5f, 1e-4f);
    EXPECT_TRUE(SameColor(Drawn(*body), Color(0.5f, 0.5f, 0, 1)));
    EXPECT_EQ(highlight->flashColor, Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(highlight->flashDuration, 0.2f);
    highlight->HitFlash(); // the designer's flash again
    Run(12);
    EXPECT_EQ(highlight->FlashAmount(), 0);

    highlight->flashDuration = 0;
    highlight->HitFlash();
    EXPECT_EQ(highlight->FlashAmount(), 0) << "a zero-length flash shows nothing";
}

TEST_F(HighlightFixture, RefreshTakesInChangedRenderers) {
    EXPECT_EQ(highlight->Renderers().size(), 2u);
    // Hidden parts stay collected: showing them again needs no refresh.
    SceneObject& armour = engine.CreateObject("Armour", &part->transform());
    armour.SetActive(false);
    MeshRenderer& plate = AddRenderer(armour);
    EXPECT_EQ(highlight->Renderers().size(), 2u) << "added after the highlight: not yet collected";
    highlight->Refresh();
    EXPECT_EQ(highlight->Renderers().size(), 3u);

    highlight->HitFlash();
    armour.SetActive(true);
    EXPECT_TRUE(SameColor(Drawn(plate), Color(1, 1, 1, 1)));

    // A destroyed renderer drops out; a renderer moved away leaves the highlight.
    engine.Destroy(wheel->sceneObject());
    Run(1);
    armour.transform().SetParent(nullptr);
    highlight->Refresh();
    ASSERT_EQ(highlight->Renderers().size(), 1u);
    EXPECT_EQ(highlight->Renderers()[0].Get(), body);
    highlight->HitFlash();
    EXPECT_TRUE(SameColor(Drawn(plate), Color(1, 0, 0, 1)));
    // The link runs both ways: the highlight lists its renderers and a renderer lists its
    // highlights, so leaving must clear both.
    EXPECT_TRUE(plate.Highlights().empty());
}

// A car part sits under its own highlight and under the whole model's: the strongest flash shows.
TEST_F(HighlightFixture, NestedHighlightsShowTheStrongestFlash) {
    SceneObject& car = engine.CreateObject("Car");
    // Parenting comes before the car's highlight is added, so that one finds the body and the
    // wheel when it collects.
    part->transform().SetParent(&car.transform());
    auto& carHighlight = car.AddComponent<Highlight>();
    carHighlight.flashColor = Color(0, 0, 1, 1);
    carHighlight.flashDuration = 1;
    EXPECT_EQ(body->Highlights().size(), 2u);

    highlight->flashColor = Color(1, 1, 1, 1);
    highlight->flashDuration = 0.1f;
    highlight->HitFlash();
    carHighlight.HitFlash();
    EXPECT_TRUE(SameColor(Drawn(*body), Color(1, 1, 1, 1))) << "both full: the first wins";
    Run(3); // part: 0.5 left; car: 0.95 left
    // Only the car's 0.95 counts: red falls to 0.05 and blue rises to 0.95, with no white from the
    // weaker flash.
    EXPECT_TRUE(SameColor(Drawn(*body), Color(0.05f, 0, 0.95f, 1)));

    engine.Destroy(carHighlight);
    Run(1);
    EXPECT_EQ(body->Highlights().size(), 1u);
}
