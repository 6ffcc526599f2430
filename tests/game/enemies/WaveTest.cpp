// The wave controller and its bases on a level made in code: spawn timing, the bookkeeping of a
// death, passed-over entries, the empty pool, and the progress bar.
#include "EnemyWorld.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/canvas/Image.h"
#include "engine/core/Log.h"
#include "game/enemies/Level.h"
#include "game/enemies/ProgressManager.h"

using StandardAssets::SA;
using Type = ZombieController::ZombieType;

namespace {

Level::Enemy Entry(Type type, int count, float spawnTime) {
    Level::Enemy e;
    e.type = type;
    e.count = count;
    e.spawnTime = spawnTime;
    return e;
}
Level::Wave WaveOf(std::vector<Level::Enemy> enemies) {
    Level::Wave w;
    w.enemies = std::move(enemies);
    return w;
}

class Waves : public EnemyWorld {
protected:
    // A level object with one zombie base per list of waves; nothing starts by itself.
    Level& MakeLevel(const std::vector<std::vector<Level::Wave>>& bases) {
        engine::SceneObject& o = engine.CreateObject("Level");
        level = &o.AddComponent<Level>();
        level->firstWaveDelay = 1000;
        level->timeBetweenWaves = 1000;
        for (std::size_t i = 0; i < bases.size(); ++i) {
            auto& b =
                engine.CreateObject("Base " + std::to_string(i), &o.transform()).AddComponent<ZombieBase>();
            b.waves = bases[i];
            zombieBases.push_back(&b);
        }
        return *level;
    }
    void Frame(double dt = kDt) { engine.RunFrame(dt); }

    engine::LogCapture log; // these levels have no navigation surface, which is said once per level
    Level* level = nullptr;
    std::vector<ZombieBase*> zombieBases;
};

TEST_F(Waves, EntriesSpawnInOrderEachAtTheFirstFramePastItsInterval) {
    // 1/64 s frames add up exactly, so "strictly more than the interval" can be seen to the frame.
    constexpr double dt = 1.0 / 64;
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 3, 1), Entry(Type::Zombie2, 2, 4)})}});
    level->startWave = true;
    std::vector<int> spawnFrames;
    std::vector<Type> spawnTypes;
    int completedFrame = 0;
    for (int frame = 1; frame <= 800; ++frame) {
        const std::size_t before = level->aliveZombies.size();
        Frame(dt);
        if (level->aliveZombies.size() > before) {
            spawnFrames.push_back(frame);
            spawnTypes.push_back(level->aliveZombies.back()->type);
        }
        if (!completedFrame && zombieBases[0]->waves[0].completed) completedFrame = frame;
    }
    // Just over 1, 2 and 3 s, then just over 7 and 11 s; flagged completed on the frame after.
    EXPECT_EQ(spawnFrames, (std::vector<int>{65, 130, 195, 452, 709}));
    EXPECT_EQ(spawnTypes,
              (std::vector<Type>{Type::Zombie1, Type::Zombie1, Type::Zombie1, Type::Zombie2, Type::Zombie2}));
    EXPECT_EQ(completedFrame, 710);
    EXPECT_EQ(level->PoolCount(), 0);
    for (const auto& z : level->aliveZombies) {
        const glm::vec3 p = z->transform().Position();
        EXPECT_LE(std::hypot(p.x, p.z), 0.5f + 1e-4f); // within half a unit of the spawn point
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST_F(Waves, NothingSpawnsBeforeSpawningIsAllowedOrWhileNoLevelIsPlayed) {
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 2, 0.1f)})}});
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(level->aliveZombies.empty()); // the start delay is still running
    level->startWave = true;
    manager->EventLevelEnd(false); // the level ended: no more updates of the run
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(level->aliveZombies.empty());
}

TEST_F(Waves, TheLevelPoolsOneZombiePerZombieOfTheWaveData) {
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 2, 1), Entry(Type::Zombie3, 1, 1)}),
                WaveOf({Entry(Type::Zombie2, 4, 1)})},
               {WaveOf({Entry(Type::Zombie1, 1, 1)})}});
    Frame();
    EXPECT_EQ(level->PoolCount(), 8);
    EXPECT_EQ(level->maxWave, 2);
    EXPECT_EQ(level->totalEnemyCountInWave, 4);
    engine::Transform* pool = level->transform().Find("Pool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->ChildCount(), 8u);
    for (std::size_t i = 0; i < pool->ChildCount(); ++i)
        EXPECT_FALSE(pool->GetChild(i)->Owner().ActiveSelf());
    EXPECT_EQ(log.Count("[warning] Level 'Level' has no navMesh; its zombies cannot walk"), 1) << log.Text();
}

TEST_F(Waves, ADeathLeavesBothListsCountsUpdatesTheBarAndChecksTheWave) {
    engine::SceneObject& overlay = engine.CreateObject("Progress");
    auto& bar = overlay.AddComponent<ProgressManager>();
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 2, 0.1f)}), WaveOf({Entry(Type::Zombie1, 1, 0.1f)})}});
    level->startWave = true;
    while (level->aliveZombies.size() < 2) Frame();
    Frame(); // the base flags its part completed
    ZombieController* first = level->aliveZombies[0].Get();
    ZombieController* second = level->aliveZombies[1].Get();
    first->GetDamage(100000);
    EXPECT_EQ(level->aliveZombies.size(), 1u);
    EXPECT_EQ(level->aliveZombies[0].Get(), second);
    ASSERT_EQ(zombieBases[0]->aliveZombies.size(), 1u);
    EXPECT_EQ(zombieBases[0]->aliveZombies[0].Get(), second);
    EXPECT_EQ(level->killedEnemyCountInWave, 1);
    EXPECT_NEAR(bar.Percent(), 0.25f, 1e-6f); // half of the first of two waves
    EXPECT_EQ(level->waveIndex, 0);           // one still alive: the wave goes on
    second->GetDamage(100000);
    EXPECT_EQ(level->waveIndex, 1); // the pause before wave 2 begins
    EXPECT_FALSE(level->startWave);
    EXPECT_NEAR(bar.Percent(), 0.5f, 1e-6f);
    EXPECT_TRUE(SA::IsGame());
}

TEST_F(Waves, EntriesWithNothingToSpawnArePassedOverAndTheLevelStillFinishes) {
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 0, 0.1f), Entry(Type::Zombie3, 1, 0.1f),
                        Entry(Type::Zombie1, -2, 0.1f)}),
                WaveOf({Entry(Type::Zombie1, 0, 0.1f)}), WaveOf({})}});
    level->tutorial = true; // no start delay, so every pause ends on its first frame
    Frame();
    EXPECT_EQ(level->PoolCount(), 1);
    EXPECT_EQ(zombieBases[0]->TotalEnemyCount(0), 1); // a negative count takes nothing away
    int spawned = 0;
    for (int i = 0; i < 120 && SA::IsGame(); ++i) {
        const std::size_t before = level->aliveZombies.size();
        Frame();
        if (level->aliveZombies.size() > before) {
            ++spawned;
            EXPECT_EQ(level->aliveZombies.back()->type, Type::Zombie3);
            level->aliveZombies.back()->GetDamage(100000);
        }
    }
    EXPECT_EQ(spawned, 1);
    EXPECT_FALSE(SA::IsGame()); // won: the later waves had nothing to spawn
    EXPECT_EQ(SA::SaveData->level, 1);
}

TEST_F(Waves, ALastDeathBeforeTheBaseFlagsItsPartStillEndsTheWave) {
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 1, 0.1f)}), WaveOf({Entry(Type::Zombie1, 1, 0.1f)})}});
    level->startWave = true;
    while (level->aliveZombies.empty()) Frame();
    // Killed in the frame of its spawn: the base has not flagged its part completed yet.
    EXPECT_FALSE(zombieBases[0]->waves[0].completed);
    level->aliveZombies[0]->GetDamage(100000);
    EXPECT_EQ(level->waveIndex, 0);
    Frame();
    EXPECT_TRUE(zombieBases[0]->waves[0].completed);
    EXPECT_EQ(level->waveIndex, 1);
}

TEST_F(Waves, AnEmptyPoolSkipsTheSpawnAndTriesAgainAnIntervalLater) {
    MakeLevel({{WaveOf({Entry(Type::Zombie1, 1, 0.25f)})}});
    Frame();
    zombieBases[0]->waves[0].enemies[0].count = 2; // more than the pool was made for
    level->startWave = true;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(level->aliveZombies.size(), 1u);
    EXPECT_EQ(zombieBases[0]->waves[0].enemies[0].count, 1); // the skipped spawn took nothing
    EXPECT_FALSE(zombieBases[0]->waves[0].completed);
}

TEST(ProgressBar, TargetAndLabelFromWavesAndTheKilledShare) {
    engine::Engine engine;
    engine::SceneObject& o = engine.CreateObject("Progress");
    auto& bar = o.AddComponent<ProgressManager>();
    bar.waveText = &engine.CreateObject("Label", &o.transform()).AddComponent<engine::Text>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int count, index;
        float perc;
        float target;
        const char* label;
    };
    const Case cases[] = {
        {5, 0, 0.3f, 0.06f, "WAVE 1/5"},   {5, 1, 0.5f, 0.3f, "WAVE 2/5"}, {3, 1, 0, 1.0f / 3, "WAVE 2/3"},
        {0, 0, nan, 1.0f / 3, "WAVE 2/3"}, // nothing counted yet: the target and the label stay
        {3, 1, inf, 1.0f / 3, "WAVE 2/3"}, // a wave of no zombies
        {3, 2, 1, 1, "WAVE 3/3"},
    };
    for (const auto& c : cases) {
        bar.SetPercent(c.count, c.index, c.perc);
        EXPECT_NEAR(bar.Percent(), c.target, 1e-6f) << c.label;
        EXPECT_EQ(bar.waveText->text, c.label);
    }
}

TEST(ProgressBar, TheFillClosesTheGapSmoothlyAndNeverOvershoots) {
    engine::Engine engine;
    engine::SceneObject& o = engine.CreateObject("Progress");
    auto& bar = o.AddComponent<ProgressManager>();
    auto& fill = engine.CreateObject("Fill", &o.transform()).AddComponent<engine::Image>();
    fill.SetFillAmount(0);
    bar.fillImage = &fill;
    bar.SetPercent(2, 0, 1); // target 0.5
    engine.RunFrame(0.1);
    EXPECT_NEAR(fill.FillAmount(), 0.15f, 1e-5f); // 3 x 0.1 of the gap
    float last = fill.FillAmount();
    for (int i = 0; i < 40; ++i) {
        engine.RunFrame(0.1);
        EXPECT_GE(fill.FillAmount(), last);
        EXPECT_LE(fill.FillAmount(), 0.5f);
        last = fill.FillAmount();
    }
    EXPECT_NEAR(last, 0.5f, 1e-4f);
    engine.RunFrame(1.0); // a long frame takes the whole gap, no more
    EXPECT_NEAR(fill.FillAmount(), 0.5f, 1e-6f);
}

} // namespace
