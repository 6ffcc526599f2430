// The tutorial: which step a level runs from the learned flags, and each step's hint until it is done.
#include "TowerWorld.h"

#include <glm/geometric.hpp>

#include "engine/core/Curve.h"
#include "engine/core/VectorMath.h"
#include "engine/render/Camera.h"
#include "game/enemies/Level.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/towers/TowerMarket.h"
#include "game/towers/Tutorial.h"

namespace {

// The fixture puts a small scene on top of TowerWorld: three hidden hint objects, a player, a
// tower market, a camera and an empty level. A test first arranges the world, with a plot or with
// the end of play, and then calls Begin, because the tutorial picks its step from the saved flags
// and the level as it starts. After that the test changes one condition, runs a frame and reads
// the hints, the saved flags and the running state.
class Tutorials : public TowerWorld {
protected:
    void SetUp() override {
        TowerWorld::SetUp();
        // The order of these names is the index that HintShown and HintAt take, so it has to agree
        // with the hint constants of Tutorial.
        for (const char* name : {"Swipe Hint", "Upgrade Hint", "Tower Hint"}) {
            engine::SceneObject& hint = engine.CreateObject(name, &hud->transform());
            hint.SetActive(false);
            hud->tutorialObjects.emplace_back(&hint);
        }
        engine::SceneObject& car = engine.CreateObject("Player");
        auto& move = car.AddComponent<GridMovement>();
        move.SetEnabled(false);
        player = &car.AddComponent<Player>();
        // The tests write the moving flag by hand, so the movement component is here only to be
        // referenced.
        player->gridMovement = &move;
        player->SetEnabled(false); // only its moving flag is read

        engine::SceneObject& m = engine.CreateObject("Tower Market");
        market = &m.AddComponent<TowerMarket>();
        market->market = &engine.CreateObject("Dialog", &m.transform());
        market->market->SetActive(false);
        market->exit = &engine.CreateObject("Close", &market->market->transform());
        // The close and buy buttons stand at different places, so the position of the pointer
        // alone tells which of them it leads to.
        market->exit->transform().SetLocalPosition({600, 1000, 0});
        market->confirm1 = &engine.CreateObject("Buy", &market->market->transform());
        market->confirm1->transform().SetLocalPosition({360, 400, 0});

        engine::SceneObject& cam = engine.CreateObject("Camera");
        cam.transform().SetPosition({0, 12, -10});
        // From (0, 12, -10) the direction (0, -12, 10) ends exactly at the origin, so plots placed
        // near it lie in front of the camera and have a usable screen point.
        cam.transform().SetRotation(engine::LookRotation(glm::vec3(0, -12, 10)));
        camera = &cam.AddComponent<engine::Camera>();

        level = &engine.CreateObject("Level 1").AddComponent<Level>();
    }
    Tower& AddPlot(glm::vec3 at) {
        engine::SceneObject* o = engine.Instantiate("Towers/Tower Plot", &level->transform());
        // An ASSERT macro returns without a value, which a helper with a result cannot do, hence
        // EXPECT.
        EXPECT_NE(o, nullptr);
        o->transform().SetPosition(at);
        return *o->GetComponent<Tower>();
    }
    // The tutorial as the game scene holds it, started with these learned flags.
    Tutorial& Begin(bool swipe, bool upgrade, bool tower) {
        Save().tutorial1Learned = swipe;
        Save().tutorial2Learned = upgrade;
        Save().tutorial3Learned = tower;
        tutorial = &engine.CreateObject("Tutorial").AddComponent<Tutorial>();
        // The first frame has already run when Begin returns, so callers can check a hint at once.
        Frames(1);
        return *tutorial;
    }
    bool HintShown(int i) const { return hud->tutorialObjects[static_cast<std::size_t>(i)]->ActiveSelf(); }
    // Only x and y are kept, since depth means nothing when a hint is compared with a screen
    // point.
    glm::vec2 HintAt(int i) const {
        return glm::vec2(hud->tutorialObjects[static_cast<std::size_t>(i)]->transform().Position());
    }

    Player* player = nullptr;
    TowerMarket* market = nullptr;
    engine::Camera* camera = nullptr;
    Level* level = nullptr;
    Tutorial* tutorial = nullptr;
};

TEST_F(Tutorials, TheStepIsTheNumberOfLearnedFlagsAndTheTowerStepNeedsATower) {
    struct Case {
        bool swipe, upgrade, tower, plot;
        bool runs;
        int step;
    };
    // Flags are counted, not matched by position: swipe alone and upgrade alone both give step 1.
    // Two flags give step 2, but without a plot nothing runs, and neither does it with all three.
    // Where runs is false the step column is not checked.
    const Case cases[] = {
        {false, false, false, true, true, 0}, {true, false, false, true, true, 1},
        {true, true, false, true, true, 2},   {true, true, false, false, false, 0},
        {false, true, false, true, true, 1},  {false, false, true, false, true, 1},
        {true, true, true, true, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh scene per case replaces the pointers held by the fixture, so AddPlot and Begin
        // work on a level that has no plot of an earlier case.
        SetUp();
        if (c.plot) AddPlot({4, 0, 0});
        Tutorial& t = Begin(c.swipe, c.upgrade, c.tower);
        const std::string flags =
            std::to_string(c.swipe) + std::to_string(c.upgrade) + std::to_string(c.tower);
        EXPECT_EQ(level->tutorial, c.runs) << flags;
        EXPECT_EQ(t.Enabled(), c.runs) << flags;
        if (c.runs) {
            EXPECT_EQ(t.StepIndex(), c.step) << flags;
        }
        if (c.runs && c.step == 2) {
            EXPECT_NE(t.StepTower(), nullptr);
        }
        // The upgrade step with its flag already set ends on its first frame; the swipe hint never shows.
        if (c.runs && c.step == 1 && c.upgrade) {
            EXPECT_FALSE(t.Running()) << flags;
            EXPECT_FALSE(HintShown(Tutorial::kSwipeHint)) << flags;
            EXPECT_FALSE(HintShown(Tutorial::kUpgradeHint)) << flags;
        }
        engine::Destroy(t.sceneObject()); // the next case has a tutorial of its own
        Frames(1);
        TearDown();
    }
}

TEST_F(Tutorials, TheSwipeHintShowsDuringPlayUntilTheCarMoves) {
    Tutorial& t = Begin(false, false, false);
    EXPECT_TRUE(HintShown(Tutorial::kSwipeHint));
    // Time alone does not end the step; only the moving flag set below does.
    Frames(10);
    EXPECT_TRUE(t.Running());
    player->moving = true;
    Frames(1);
    EXPECT_FALSE(HintShown(Tutorial::kSwipeHint));
    EXPECT_FALSE(HintShown(Tutorial::kUpgradeHint));
    EXPECT_TRUE(Save().tutorial1Learned);
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(level->tutorial); // the level keeps it for good
    // Done for this level: the hint stays away.
    player->moving = false;
    Frames(5);
    EXPECT_FALSE(HintShown(Tutorial::kSwipeHint));
}

TEST_F(Tutorials, TheSwipeHintWaitsForPlay) {
    // This has to come before Begin, which already runs the frame that could show the hint.
    manager->EventLevelEnd(false); // no level being played
    Tutorial& t = Begin(false, false, false);
    Frames(5);
    EXPECT_FALSE(HintShown(Tutorial::kSwipeHint));
    // Moving outside play neither ends the step nor saves the flag, unlike the same move in the
    // test above.
    player->moving = true;
    Frames(1);
    EXPECT_TRUE(t.Running());
    EXPECT_FALSE(Save().tutorial1Learned);
}

TEST_F(Tutorials, TheUpgradeHintShowsInAndOutOfPlayUntilAnUpgradeButtonIsPressed) {
    manager->EventLevelEnd(false); // in the menu
    Tutorial& t = Begin(true, false, false);
    EXPECT_TRUE(HintShown(Tutorial::kUpgradeHint));
    Frames(10);
    EXPECT_TRUE(HintShown(Tutorial::kUpgradeHint));
    Save().tutorial2Learned = true; // what any press of an upgrade button does first
    Frames(1);
    EXPECT_FALSE(HintShown(Tutorial::kUpgradeHint));
    EXPECT_FALSE(t.Running());
}

TEST_F(Tutorials, ThePointerLeadsToTheTowerAndTheBuyButtonOnceTheCoinsAreThere) {
    Tower& plot = AddPlot({4, 0, 2});
    Tutorial& t = Begin(true, true, false);
    ASSERT_EQ(t.StepTower(), &plot);
    Frames(1); // the plot makes its soldier
    ASSERT_TRUE(plot.soldier);
    // A constant price of 100 leaves 90 coins ten short, and the later 10 reach it exactly, which
    // shows that having just the price is enough.
    plot.soldier->costCurve = engine::Curve::Constant(100);
    const glm::vec2 exitAt(market->exit->transform().Position());
    const glm::vec2 buyAt(market->confirm1->transform().Position());
    const glm::vec2 towerAt(camera->WorldToScreenPoint(plot.transform().Position()));

    Save().coins = 90;
    Frames(1);
    EXPECT_FALSE(HintShown(Tutorial::kTowerHint)); // closed, too poor: play on
    // Too poor with the dialog open, the pointer leads to the close button; with it closed there
    // is no hint. With enough coins it leads to the tower while closed and to the buy button while
    // open.
    plot.Show();
    Frames(1);
    EXPECT_TRUE(HintShown(Tutorial::kTowerHint));
    EXPECT_EQ(HintAt(Tutorial::kTowerHint), exitAt);
    market->Hide();
    Frames(1);
    EXPECT_FALSE(HintShown(Tutorial::kTowerHint));

    hud->UpdateMoney(10); // the price is reached
    Frames(1);
    EXPECT_TRUE(HintShown(Tutorial::kTowerHint));
    // This point comes out of a camera projection, so it gets a small tolerance; the button
    // positions are compared exactly.
    EXPECT_LT(glm::distance(HintAt(Tutorial::kTowerHint), towerAt), 0.01f);
    plot.Show();
    Frames(1);
    EXPECT_EQ(HintAt(Tutorial::kTowerHint), buyAt);

    market->BuyTower();
    Frames(1);
    EXPECT_FALSE(HintShown(Tutorial::kTowerHint));
    EXPECT_TRUE(Save().tutorial3Learned);
    EXPECT_FALSE(t.Running());
}

} // namespace
