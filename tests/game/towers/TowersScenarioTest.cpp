// Towers in the real game: a fixture level played from the real game scene with taps on its interface,
// from the purchase of a tower to the upgrades in the menu, and the tutorial over a new player's first
// three levels.
#include "tests/support/GameFixture.h"

#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "game/economy/UIController.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"
#include "game/player/Car.h"
#include "game/player/CarPart.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "game/towers/FollowOnScreen.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/towers/TowerMarket.h"
#include "game/towers/Tutorial.h"

using StandardAssets::SA;

namespace {

// A straight road from a wall behind the player's base at the origin up to a zombie base 21 units ahead,
// with a tower plot beside it 7 units up the road: within sight of the game camera while the car waits at
// its start, 3 units up.
std::string FixtureLevel(int n, const std::string& waves) {
    const std::string root = "Level " + std::to_string(n);
    return R"({"objects": [{"name": ")" + root + R"(",
  "components": [
    {"type": "Level", "fields": {"playerStart": ")" +
           root + R"(/Start", "navMesh": ")" + root + R"(",
                                 "firstWaveDelay": 5, "timeBetweenWaves": 3}},
    {"type": "NavigationSurface", "fields": {"walkableLayers": 256, "obstacleLayers": 512}}],
  "children": [
    {"name": "Start", "transform": {"position": [0, 0, 3]}},
    {"name": "Road", "layer": "Ground", "transform": {"position": [0, -0.05, 11]},
     "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.1, 26]}}]},
    {"name": "End Wall", "layer": "Obstacle", "transform": {"position": [0, 0.5, 25]},
     "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},
    {"name": "Back Wall", "layer": "Obstacle", "transform": {"position": [0, 0.5, -1]},
     "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},
    {"name": "Zombie Base", "transform": {"position": [0, 0, 21]},
     "components": [{"type": "ZombieBase", "fields": {"spawnPoint": ")" +
           root + R"(/Zombie Base", "waves": )" + waves + R"(}}]},
    {"template": "Towers/Tower Plot", "name": "Tower Plot", "transform": {"position": [2.5, 0, 7]}}
  ]}]})";
}

// Each wave: zombies of the first kind, one every `every` seconds.
std::string Waves(std::vector<int> counts, double every) {
    std::string out = "[";
    for (std::size_t i = 0; i < counts.size(); ++i)
        out += std::string(i ? ", " : "") + R"({"enemies": [{"type": "Zombie1", "count": )" +
               std::to_string(counts[i]) + R"(, "spawnTime": )" + std::to_string(every) + "}]}";
    return out + "]";
}

class TowerPlay : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Input::Reset();
    }
    void WriteSave(const StandardAssets::SaveData& saved) {
        const auto bytes = saved.ToBytes();
        WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
    }
    StandardAssets::SaveData Saved() {
        std::string error;
        auto bytes = engine::Files::ReadAll(SavePath(), error);
        EXPECT_TRUE(bytes) << error;
        auto read = StandardAssets::SaveData::FromBytes(bytes ? *bytes : std::vector<std::uint8_t>{});
        EXPECT_TRUE(read.data) << read.error;
        return read.data ? *read.data : StandardAssets::SaveData{};
    }
    void WriteLevel(int n, const std::string& waves) {
        WriteFile(content / "resources/Levels" / ("Level " + std::to_string(n) + ".json"),
                  FixtureLevel(n, waves));
    }
    // Into the game scene, through the boot scene, and on until its fade from black has ended.
    void ToGameScene() {
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(60);
    }
    // The game scene loaded again after the end panel's button.
    void NextScene(const char* button) {
        GameManager* old = GameManager::instance.Get();
        Tap(button);
        for (int i = 0; i < 600 && GameManager::instance.Get() == old; ++i) RunFrames(1);
        ASSERT_NE(GameManager::instance.Get(), old) << "the game scene was not loaded again";
        RunFrames(60);
    }
    void Tap(const std::string& path) {
        std::string error;
        ASSERT_TRUE(engine::EventSystem::Tap(path, &error)) << error;
        RunFrames(3);
    }
    bool Active(const std::string& path) {
        engine::SceneObject* o = eng->Scenes().ActiveScene().Find(path);
        return o && o->ActiveInHierarchy();
    }
    glm::vec3 Where(const std::string& path) {
        return eng->Scenes().ActiveScene().Find(path)->transform().Position();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }
    Tower& Plot() { return *Level::scr->sceneObject().GetComponentInChildren<Tower>(); }
    int Coins() const { return SA::SaveData->coins; }
    bool Hint(int i) const {
        return UIController::scr->tutorialObjects[static_cast<std::size_t>(i)]->ActiveSelf();
    }
    glm::vec2 HintAt(int i) const {
        return glm::vec2(
            UIController::scr->tutorialObjects[static_cast<std::size_t>(i)]->transform().Position());
    }
    int Spawned() const {
        int n = 0;
        for (const auto& base : Level::scr->ZombieBases()) n += static_cast<int>(base->aliveZombies.size());
        return n;
    }
    // Kills the first zombie alive and waits for its coins to fly to the counter; its reward before the
    // early-game bonus.
    int KillOne() {
        EXPECT_TRUE(RunUntil([&] { return !Level::scr->aliveZombies.empty(); }, 10));
        if (Level::scr->aliveZombies.empty()) return 0;
        ZombieController* z = Level::scr->aliveZombies.front().Get();
        z->GetDamage(100000);
        RunFrames(90);
        return z->ActiveZombie()->Reward();
    }
    void Swipe(glm::vec2 from, glm::vec2 to) {
        engine::Input::FeedPointerDown(from);
        RunFrames(1);
        engine::Input::FeedPointerMove(to);
        RunFrames(1);
        engine::Input::FeedPointerUp(to);
        RunFrames(1);
    }

    const std::string kMarketButton = "Level 1/Tower Plot/Market/Button";
    const std::string kWindow = "Canvas/Tower Market/Dialog/Window";
};

TEST_F(TowerPlay, ATowerBoughtWithTapsKillsZombiesForCoinsAndTheMenuSellsAHealthUpgrade) {
    StandardAssets::SaveData saved;
    saved.coins = 150;
    WriteSave(saved);
    WriteLevel(1, Waves({2, 2}, 4));
    ToGameScene();
    ASSERT_TRUE(SA::IsGame()); // a new player plays at once
    Tower& plot = Plot();
    ASSERT_TRUE(plot.soldier);
    Soldier& soldier = *plot.soldier;
    GridMovement& swipes = *Player::scr->gridMovement;
    EXPECT_TRUE(swipes.swipeCheck);

    // The market button rides on the plot, where the game camera shows the point it follows.
    ASSERT_TRUE(plot.marketButton);
    const auto* follow = plot.marketButton->sceneObject().GetComponent<FollowOnScreen>();
    ASSERT_TRUE(follow);
    glm::vec3 on;
    ASSERT_TRUE(FollowOnScreen::ToScreen(plot.transform().Position() + follow->offset, on));
    EXPECT_LT(glm::distance(glm::vec2(Where(kMarketButton)), glm::vec2(on)), 1.0f);

    Tap(kMarketButton);
    EXPECT_TRUE(TowerMarket::scr->showing);
    EXPECT_FALSE(swipes.swipeCheck);
    EXPECT_FALSE(Active(kMarketButton));
    EXPECT_TRUE(Active(kWindow + "/Buy Button"));
    EXPECT_EQ(TowerMarket::scr->info.levelText->text, "LVL 1");
    EXPECT_EQ(TowerMarket::scr->info.priceText->text, "100");
    Tap(kWindow + "/Buy Button");
    EXPECT_EQ(Coins(), 50);
    EXPECT_TRUE(plot.bought);
    EXPECT_EQ(soldier.level, 1);
    EXPECT_TRUE(Active(kWindow + "/Buy Disabled")); // level 2 costs 150
    Tap(kWindow + "/Close Button");
    EXPECT_FALSE(TowerMarket::scr->showing);
    EXPECT_TRUE(swipes.swipeCheck);
    EXPECT_TRUE(Active(kMarketButton));

    // The soldier shoots the first wave's zombies as they walk by; each kill pays five times its reward
    // (the upgrade step is not learned yet) once its coin has flown to the counter.
    ASSERT_TRUE(RunUntil([&] { return Level::scr->waveIndex == 1; }, 40));
    RunFrames(90);
    EXPECT_EQ(Coins(), 50 + 2 * 5 * 10);
    EXPECT_EQ(PlayerBase::scr->Health(), PlayerBase::scr->BaseHealth()); // none got through

    Tap(kMarketButton);
    EXPECT_EQ(TowerMarket::scr->info.levelText->text, "LVL 2");
    Tap(kWindow + "/Buy Button");
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(soldier.level, 2);
    EXPECT_EQ(soldier.Damage(), 7);
    Tap(kWindow + "/Close Button");

    // The second wave falls to the soldier too, and the level is won.
    ASSERT_TRUE(RunUntil([] { return !SA::IsGame(); }, 60));
    EXPECT_EQ(SA::SaveData->level, 1);
    EXPECT_EQ(PlayerBase::scr->Health(), PlayerBase::scr->BaseHealth());
    RunFrames(120); // the last coin lands, the win panel shows
    const int coins = Coins();
    // The winning kill pays the reward of the level that follows: the counter has moved on.
    const Zombie& any =
        *Level::scr->sceneObject().GetComponentInChildren<ZombieController>(true)->ActiveZombie();
    EXPECT_EQ(coins, 5 * 10 + 5 * any.Reward());

    // In the menu of the next level: the health upgrade.
    NextScene("Canvas/Win/pan_safeArea/Next Button");
    ASSERT_FALSE(SA::IsGame());
    ASSERT_TRUE(Active("Canvas/Menu/pan_safeArea/Upgrades/Health Button"));
    PlayerBase& base = *PlayerBase::scr;
    Player& car = *Player::scr;
    ASSERT_TRUE(car.activeCar);
    CarPart& armour = *car.activeCar->healthParts[0];
    EXPECT_EQ(base.BaseHealth(), 100);
    EXPECT_FALSE(armour.sceneObject().ActiveSelf());
    Tap("Canvas/Menu/pan_safeArea/Upgrades/Health Button/Frame");
    EXPECT_EQ(SA::SaveData->healthLevel, 1);
    EXPECT_EQ(Coins(), coins - 50);
    EXPECT_EQ(base.BaseHealth(), 120);
    EXPECT_EQ(base.Health(), 120);
    EXPECT_TRUE(armour.sceneObject().ActiveSelf());
    const StandardAssets::SaveData after = Saved();
    EXPECT_EQ(after.level, 1);
    EXPECT_EQ(after.coins, coins - 50);
    EXPECT_EQ(after.healthLevel, 1);
}

TEST_F(TowerPlay, ANewPlayersFirstThreeLevelsTeachSwipingUpgradingAndBuyingATower) {
    UseDevelopmentBuild(); // Space grants the coins of the tower step
    for (int n = 1; n <= 3; ++n) WriteLevel(n, Waves({3}, 1));
    const auto first = [&] {
        for (const auto& base : Level::scr->ZombieBases())
            if (!base->aliveZombies.empty()) return true;
        return false;
    };

    // Level 1 starts by itself with the swipe step: its hint until the car moves. The step's level
    // spawns from its first frame, long before the start delay of 5 s.
    ToGameScene();
    ASSERT_TRUE(SA::IsGame());
    EXPECT_TRUE(Level::scr->tutorial);
    EXPECT_TRUE(Hint(Tutorial::kSwipeHint));
    EXPECT_FALSE(Hint(Tutorial::kUpgradeHint));
    EXPECT_TRUE(RunUntil(first, 1.5));
    Swipe({360, 800}, {360, 500}); // back, away from the zombies (the first level allows back and forth)
    EXPECT_TRUE(Player::scr->moving);
    EXPECT_FALSE(Hint(Tutorial::kSwipeHint));
    EXPECT_TRUE(SA::SaveData->tutorial1Learned);
    const int before = Coins();
    const int reward = KillOne();
    EXPECT_EQ(Coins(), before + 5 * reward); // five times the reward until the upgrade step
    GameManager::instance->Win();
    RunFrames(90);

    // Level 2 waits in the menu with the upgrade step: its hint until an upgrade button is pressed,
    // here one whose cost the coins do not cover.
    NextScene("Canvas/Win/pan_safeArea/Next Button");
    ASSERT_FALSE(SA::IsGame());
    EXPECT_TRUE(Hint(Tutorial::kUpgradeHint));
    EXPECT_FALSE(Hint(Tutorial::kSwipeHint));
    ASSERT_LT(Coins(), 60);
    {
        engine::LogCapture log;
        Tap("Canvas/Menu/pan_safeArea/Upgrades/Damage Button/Frame");
        EXPECT_TRUE(log.Contains("Not enough money. You have : " + std::to_string(Coins())));
    }
    EXPECT_FALSE(Hint(Tutorial::kUpgradeHint));
    EXPECT_TRUE(SA::SaveData->tutorial2Learned);
    EXPECT_EQ(SA::SaveData->damageLevel, 0);
    Tap("Canvas/Menu/pan_safeArea/Start Button");
    ASSERT_TRUE(SA::IsGame());
    EXPECT_TRUE(Level::scr->tutorial); // the level keeps it after the step
    EXPECT_TRUE(RunUntil(first, 1.5));
    const int coins = Coins();
    const int plain = KillOne();
    EXPECT_EQ(Coins(), coins + plain); // the plain reward from now on
    GameManager::instance->Win();
    RunFrames(90);

    // Level 3 has the tower step: without the price the pointer shows only in the open market, on its
    // close button; with it, on the tower, and on the buy button in the market; gone once bought.
    NextScene("Canvas/Win/pan_safeArea/Next Button");
    Tap("Canvas/Menu/pan_safeArea/Start Button");
    ASSERT_TRUE(SA::IsGame());
    EXPECT_TRUE(Level::scr->tutorial);
    EXPECT_TRUE(RunUntil(first, 1.5));
    Tower& plot = Plot();
    const std::string market = "Level 3/Tower Plot/Market/Button";
    ASSERT_LT(Coins(), TowerMarket::NextPrice(*plot.soldier));
    RunFrames(2);
    EXPECT_FALSE(Hint(Tutorial::kTowerHint));
    Tap(market);
    EXPECT_TRUE(Hint(Tutorial::kTowerHint));
    EXPECT_EQ(HintAt(Tutorial::kTowerHint), glm::vec2(Where(kWindow + "/Close Button")));
    Tap(kWindow + "/Close Button");
    EXPECT_FALSE(Hint(Tutorial::kTowerHint));

    engine::Input::FeedKeyDown(engine::Key::Space); // the developer coin grant
    RunFrames(1);
    engine::Input::FeedKeyUp(engine::Key::Space);
    RunFrames(2);
    EXPECT_TRUE(Hint(Tutorial::kTowerHint));
    glm::vec3 tower;
    ASSERT_TRUE(FollowOnScreen::ToScreen(plot.transform().Position(), tower));
    EXPECT_LT(glm::distance(HintAt(Tutorial::kTowerHint), glm::vec2(tower)), 1.0f);
    Tap(market);
    EXPECT_EQ(HintAt(Tutorial::kTowerHint), glm::vec2(Where(kWindow + "/Buy Button")));
    Tap(kWindow + "/Buy Button");
    EXPECT_TRUE(plot.bought);
    EXPECT_FALSE(Hint(Tutorial::kTowerHint));
    EXPECT_TRUE(SA::SaveData->tutorial3Learned);
    RunFrames(30);
    EXPECT_FALSE(Hint(Tutorial::kTowerHint));
}

} // namespace
