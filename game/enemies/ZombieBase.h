#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/enemies/Level.h"

class ZombieController;

// A spawner placed by the level designer: works through its share of each wave on its own timer,
// taking prepared zombies from the level's pool, and books their deaths.
class ZombieBase : public engine::Component {
public:
    engine::Ref<engine::Transform> spawnPoint;               // centre of the spawn area
    std::vector<engine::Ref<engine::SceneObject>> models;    // the alternative looks of the base
    std::int32_t type = 0;                                   // index into models of the look shown
    std::vector<Level::Wave> waves;                          // waves[k] is this base's part of wave k
    std::vector<engine::Ref<ZombieController>> aliveZombies; // spawned here and alive, in spawn order

    // Books the death of a zombie of this base.
    void RemoveZombie(ZombieController& z);
    // Zombies still to spawn in waves[waveIndex]; 0 when this base has no such wave.
    int TotalEnemyCount(int waveIndex) const;

    static void Fields(engine::FieldList<ZombieBase>& f);

    void OnCreate() override;
    void OnUpdate() override;

private:
    Level::Wave* GetWave(int index);
    Level::Enemy* GetEnemyFromWave(Level::Wave& wave);
    void SpawnZombie(Level& level);

    Level::Wave* wave = nullptr;
    Level::Enemy* enemy = nullptr;
    int enemyIndex = 0;
    float t = 0; // spawn timer, seconds of game time
};
