// The player's base: hits, the fatal hit that loses the level, full health from the upgrade, and its bar.
#include "EnemyWorld.h"

#include <string>
#include <vector>

#include "engine/canvas/Image.h"
#include "engine/core/Curve.h"
#include "engine/core/Time.h"

using StandardAssets::SA;

namespace {

// Drives PlayerBase with direct hits, so no zombie is needed, and Healthbar alone in a bare
// engine. The base cases read the outcome in the stored health, in the text the bar writes and in
// the play state that SA and the manager report. That state also decides whether a hit counts at
// all. The bar cases call Set and then step frames, because the front changes at once while the
// back needs time to follow.
class Base : public EnemyWorld {};

TEST_F(Base, HitsOfThirtyOnAHundredShowSeventyFortyTenThenZeroAndLoseTheLevel) {
    PlayerBase& base = MakeBase(100);
    EXPECT_EQ(healthText->text, "100");
    const char* shown[] = {"70", "40", "10", "0"};
    for (int hit = 0; hit < 4; ++hit) {
        EXPECT_TRUE(SA::IsGame()) << hit;
        base.GetDamage(30);
        EXPECT_EQ(healthText->text, shown[hit]) << hit;
    }
    // Health is stored unclamped: 100 - 4 * 30 = -20.
    EXPECT_EQ(base.Health(), -20); // the text never reads below 0
    EXPECT_FALSE(SA::IsGame());
    EXPECT_FALSE(manager->UpdateCheck());
    // A zombie's attack clip still running: the hit changes nothing.
    base.GetDamage(30);
    EXPECT_EQ(base.Health(), -20);
    EXPECT_EQ(healthText->text, "0");
}

TEST_F(Base, AHitThatLeavesExactlyZeroLosesAndOneLeftPlaysOn) {
    struct Case {
        std::vector<int> hits;
        int health;
        bool lost;
    };
    const Case cases[] = {
        {{99}, 1, false},
        {{99, 1}, 0, true},
        {{100}, 0, true},
        {{40, 40, 20}, 0, true},
    };
    for (const auto& c : cases) {
        // A lost case leaves play stopped, so each one needs a fresh world. The fixture's own
        // SetUp has already run, hence TearDown first; the last world is left for the framework to
        // tear down.
        TearDown();
        SetUp();
        PlayerBase& base = MakeBase(100);
        for (const int hit : c.hits) base.GetDamage(hit);
        EXPECT_EQ(base.Health(), c.health) << c.hits.size() << " hits";
        EXPECT_EQ(SA::IsGame(), !c.lost) << "health " << c.health;
        EXPECT_EQ(manager->UpdateCheck(), !c.lost) << "health " << c.health;
        EXPECT_EQ(healthText->text, std::to_string(c.health));
    }
}

TEST_F(Base, HitsBeforePlayChangeNothing) {
    PlayerBase& base = MakeBase(100);
    // The base is still at full health, so only the play state can refuse this hit.
    SA::SetIsGame(false);
    base.GetDamage(30);
    EXPECT_EQ(base.Health(), 100);
    EXPECT_EQ(healthText->text, "100");
}

TEST_F(Base, TheHealthUpgradeSetsAndRefillsFullHealth) {
    PlayerBase& base = MakeBase(100);
    base.GetDamage(60);
    SA::SaveData->healthLevel = 2;
    // The line climbs 10 a level: 100 + 2 * 10 = 120. The 40 health left is replaced, not raised
    // by the gain of 20.
    base.UpdateStats(engine::Curve::Linear(0, 100, 10, 200)); // 120 at level 2
    EXPECT_EQ(base.BaseHealth(), 120);
    EXPECT_EQ(base.Health(), 120);
    EXPECT_EQ(healthText->text, "120");
}

TEST_F(Base, ChangeViewShutsTheBaseForPlay) {
    PlayerBase& base = MakeBase();
    base.open = &engine.CreateObject("Open", &base.transform());
    base.closed = &engine.CreateObject("Closed", &base.transform());
    base.closed->SetActive(false);
    base.ChangeView();
    EXPECT_FALSE(base.open->ActiveSelf());
    EXPECT_TRUE(base.closed->ActiveSelf());
}

class Bar : public ::testing::Test {
protected:
    Bar() {
        engine::SceneObject& o = engine.CreateObject("Bar");
        back = &engine.CreateObject("Back", &o.transform()).AddComponent<engine::Image>();
        front = &engine.CreateObject("Front", &o.transform()).AddComponent<engine::Image>();
        value = &engine.CreateObject("Value", &o.transform()).AddComponent<engine::Text>();
        bar = &o.AddComponent<Healthbar>();
        bar->back = back;
        bar->front = front;
        bar->value = value;
    }
    engine::Engine engine;
    engine::Image* back;
    engine::Image* front;
    engine::Text* value;
    Healthbar* bar;
};

TEST_F(Bar, TheFrontShowsTheFractionAndTheTextTheShortestNumber) {
    struct Case {
        float base, current;
        float fill;
        const char* text;
    };
    // Fill is current over base: 20 / 80 = 0.25. At 150 of 100 the fill stops at 1 but the text
    // keeps 150.
    const Case cases[] = {
        {100, 70, 0.7f, "70"}, {80, 20, 0.25f, "20"}, {8, 2.5f, 0.3125f, "2.5"},
        {100, 0, 0, "0"},      {100, 150, 1, "150"}, // the toolkit clamps the fill
    };
    for (const auto& c : cases) {
        bar->Set(c.base, c.current);
        EXPECT_NEAR(front->FillAmount(), c.fill, 1e-6f) << c.text;
        EXPECT_EQ(value->text, c.text);
    }
}

TEST_F(Bar, TheTrailingBarCatchesUpWithADropFromFullToHalfInATenthOfASecond) {
    bar->Set(100, 100);
    engine.RunFrame(0.02);
    EXPECT_EQ(back->FillAmount(), 1.0f);
    bar->Set(100, 50);
    EXPECT_EQ(front->FillAmount(), 0.5f);
    // At a steady pace, half the bar in 0.1 s is 0.1 a frame, so about 0.6 would be left here.
    for (int i = 0; i < 4; ++i) engine.RunFrame(0.02); // 0.08 s
    EXPECT_GT(back->FillAmount(), 0.55f);
    engine.RunFrame(0.02);
    // Rounding may leave a sliver on the fifth frame, so equality is asked only after three more.
    EXPECT_NEAR(back->FillAmount(), 0.5f, 1e-5f);
    for (int i = 0; i < 3; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(back->FillAmount(), 0.5f); // it stops on the front, never past it
    bar->Set(100, 100);                  // a refill: the trailing bar follows up as well
    // Eleven frames are 0.22 s, over twice the time the same half took going down.
    for (int i = 0; i < 11; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(back->FillAmount(), 1.0f);
}

} // namespace
