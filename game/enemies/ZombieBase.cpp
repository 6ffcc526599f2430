/*
 * Spawns this base's part of the current wave, one zombie at a time, while the level is played and
 * spawning is allowed. Each frame it takes the first entry with zombies left and runs the timer
 * against that entry's interval. A spawned zombie enters both this base's list and the level's;
 * RemoveZombie takes it out of both, counts the kill and lets the level check the wave. Entry
 * counts are used up in place, so the wave data is also the record of progress.
 */
#include "game/enemies/ZombieBase.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/enemies/ZombieController.h"

namespace {

// A uniformly random point of the unit disc.
glm::vec2 InsideUnitCircle() {
    engine::Random& random = engine::Random::Shared();
    // The square root spreads the points evenly over the area. A plain random radius would put
    // half of them within half the radius, which is only a quarter of the disc.
    const float radius = std::sqrt(random.Value());
    const float angle = random.Range(0.0f, glm::two_pi<float>());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

} // namespace

void ZombieBase::Fields(engine::FieldList<ZombieBase>& f) {
    f.Add("spawnPoint", &ZombieBase::spawnPoint)
        .Add("models", &ZombieBase::models)
        .Add("type", &ZombieBase::type)
        .Add("waves", &ZombieBase::waves);
}

void ZombieBase::OnCreate() {
    // The look the designer picked.
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i]) models[i]->SetActive(static_cast<std::int32_t>(i) == type);
}

void ZombieBase::OnUpdate() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->UpdateCheck()) return;
    Level* level = Level::scr.Get();
    if (!level || !level->startWave) return;
    wave = GetWave(level->waveIndex);
    if (!wave || wave->completed) return;
    enemy = GetEnemyFromWave(*wave);
    if (!enemy) {
        // This base's part is spawned: if its zombies are all dead already, no later death would
        // end the wave.
        if (wave->completed) level->CheckWaves();
        return;
    }
    t += engine::Time::DeltaTime();
    // At most one zombie is spawned per frame. With an interval of 1 and frames of 0.3 seconds,
    // the timer reaches 1.2 on the fourth frame, spawns and restarts from 0.
    if (t > enemy->spawnTime) {
        t = 0; // the time beyond the interval is dropped
        SpawnZombie(*level);
    }
}

Level::Wave* ZombieBase::GetWave(int index) {
    if (index < 0 || index >= static_cast<int>(waves.size())) return nullptr;
    return &waves[static_cast<std::size_t>(index)];
}

Level::Enemy* ZombieBase::GetEnemyFromWave(Level::Wave& w) {
    auto& entries = w.enemies;
    for (;;) {
        // An entry with nothing to spawn is passed over; past the last one the wave is finished.
        if (enemyIndex >= static_cast<int>(entries.size())) {
            // Ready for the next wave's first entry. The completed flag makes OnUpdate return
            // early for this wave from now on. A wave without entries ends here at its first look.
            enemyIndex = 0;
            w.completed = true;
            return nullptr;
        }
        Level::Enemy& e = entries[static_cast<std::size_t>(enemyIndex)];
        if (e.count >= 1) return &e;
        ++enemyIndex;
    }
}

void ZombieBase::SpawnZombie(Level& level) {
    ZombieController* z = level.GetZombieFromPool();
    if (!z) return; // tried again one interval later
    z->Init();
    const glm::vec2 c = InsideUnitCircle();
    const glm::vec3 centre = spawnPoint ? spawnPoint->Position() : transform().Position();
    z->Spawn(enemy->type, *this, centre + glm::vec3(0.5f * c.x, 0, 0.5f * c.y));
    enemy->count -= 1;
    aliveZombies.emplace_back(z);
    level.aliveZombies.emplace_back(z);
    level.UpdateProgressBar();
}

void ZombieBase::RemoveZombie(ZombieController& z) {
    std::erase_if(aliveZombies, [&z](const engine::Ref<ZombieController>& r) { return r.Get() == &z; });
    Level* level = Level::scr.Get();
    if (!level) return;
    // The lists and the kill count must be up to date before CheckWaves, which would otherwise
    // judge the wave with this zombie still in it.
    level->killedEnemyCountInWave += 1;
    std::erase_if(level->aliveZombies,
                  [&z](const engine::Ref<ZombieController>& r) { return r.Get() == &z; });
    level->UpdateProgressBar();
    level->CheckWaves();
}

int ZombieBase::TotalEnemyCount(int waveIndex) const {
    if (waveIndex < 0 || waveIndex >= static_cast<int>(waves.size())) return 0;
    int total = 0;
    // Counts are read as they stand now, so zombies already spawned are left out. A negative count
    // adds nothing: 3, -2 and 4 give 7.
    for (const auto& e : waves[static_cast<std::size_t>(waveIndex)].enemies) total += std::max(e.count, 0);
    return total;
}
