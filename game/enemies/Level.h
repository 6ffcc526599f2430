#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/enemies/ZombieController.h"

namespace engine {
class NavigationSurface;
}
class ZombieBase;

// The waves of a level as a whole: finds the level's zombie bases, prepares one pooled zombie for every
// zombie the waves will spawn, decides when spawning is allowed, moves to the next wave once a wave is
// spawned and killed, and wins the level after the last one. Every base spawns its own share of the
// current wave and reports spawns and deaths back here.
class Level : public engine::Component {
public:
    // One spawn entry of a wave.
    struct Enemy {
        ZombieController::ZombieType type = ZombieController::ZombieType::Zombie1;
        std::int32_t count = 1; // still to spawn; used up while the level is played
        float spawnTime = 1;    // seconds that must pass (strictly more) before each spawn of this entry

        static void Fields(engine::FieldList<Enemy>& f);
    };
    // One base's part of one wave.
    struct Wave {
        std::vector<Enemy> enemies; // spawned in list order
        bool completed = false;     // every entry is used up; never cleared

        static void Fields(engine::FieldList<Wave>& f);
    };

    static engine::Ref<Level> scr;

    // Limits of the wave data, so that a slip of the designer cannot exhaust memory: one entry spawns
    // at most kMaxEnemiesPerEntry zombies, a level at most kMaxZombiesPerLevel (each is pooled before
    // play). Entries past them are refused with an error and spawn nothing.
    static constexpr std::int32_t kMaxEnemiesPerEntry = 1000;
    static constexpr std::size_t kMaxZombiesPerLevel = 5000;

    engine::Ref<engine::Transform> playerStart;              // where the car starts, and how it is turned
    engine::Ref<engine::NavigationSurface> navMesh;          // the surface the zombies walk on
    std::vector<engine::Ref<ZombieController>> aliveZombies; // spawned and alive, over all bases
    float firstWaveDelay = 3;   // seconds from the start of play (and of a pause) to spawning
    float timeBetweenWaves = 5; // seconds from a cleared wave to the reset of the wave counters
    bool startWave = false;     // spawning is allowed
    std::int32_t waveIndex = 0; // the current wave, from 0
    std::int32_t killedEnemyCountInWave = 0;
    std::int32_t totalEnemyCountInWave = 0;
    std::int32_t maxWave = 0; // the longest wave list among the bases
    bool tutorial = false;    // a tutorial step runs in this level: no start delay

    // The next pooled zombie, taken out of the pool; null when the pool is empty.
    ZombieController* GetZombieFromPool();
    // After a death (and when a base has spawned its part of a wave): next wave, or the win.
    void CheckWaves();
    void UpdateProgressBar();
    // Resets the wave counters for the current wave.
    void NextWave();

    // Zombies still in the pool.
    int PoolCount() const { return static_cast<int>(zombiePool.size() - poolNext); }
    // Every zombie the level made for its waves.
    std::size_t PoolSize() const { return zombiePool.size(); }
    // Every zombie the waves of the level's bases ask for: the pool's size once OnStart has made it,
    // and known from the wave data before that (a soldier made with its plot sizes its list of zombies
    // in range by it, whichever of the two starts first).
    std::size_t ZombiesAskedFor() const;
    const std::vector<engine::Ref<ZombieBase>>& ZombieBases() const { return zombieBases; }

    static void Fields(engine::FieldList<Level>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    // Refuses wave data past the limits above and warns of negative counts and timings.
    void CheckWaveData();
    int TotalEnemyCountInCurrentWave(int index) const;
    int MaxWave() const;
    void Win();

    std::vector<engine::Ref<ZombieBase>> zombieBases; // under the level object, in hierarchy order
    float firstWaveTimer = 0;
    float waveTimer = 0;
    bool countDown = false;
    std::vector<engine::Ref<ZombieController>> zombiePool;
    std::size_t poolNext = 0; // the pool is used first in, first out and never refilled
};
