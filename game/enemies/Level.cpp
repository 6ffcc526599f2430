/*
 * Runs a level's waves from setup to victory. OnStart gathers the bases, corrects their wave data,
 * counts the zombies and builds the pool, in that order, because each step relies on the one
 * before. In play, OnUpdate runs the timers that raise startWave, and CheckWaves, once no zombie
 * is alive, either starts the countdown to the next wave or wins the level. The wave index and the
 * kill counters are the state these steps share with the progress bar.
 */
#include "game/enemies/Level.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavigationSurface.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/enemies/EventHandler.h"
#include "game/enemies/ProgressManager.h"
#include "game/enemies/ZombieBase.h"

using StandardAssets::SA;

engine::Ref<Level> Level::scr;

namespace {
constexpr const char* kZombieTemplate = "Spawnables/Zombie";

// The zombies a base's waves ask for, all waves together.
std::size_t ZombiesOf(const ZombieBase& base) {
    int count = 0;
    for (int w = 0; w < static_cast<int>(base.waves.size()); ++w) count += base.TotalEnemyCount(w);
    // A negative sum is raised to 0 first, since casting it to an unsigned size would turn it into
    // a huge number.
    return static_cast<std::size_t>(std::max(count, 0));
}
} // namespace

void Level::Enemy::Fields(engine::FieldList<Enemy>& f) {
    f.Add("type", &Enemy::type).Add("count", &Enemy::count).Add("spawnTime", &Enemy::spawnTime);
}

void Level::Wave::Fields(engine::FieldList<Wave>& f) {
    f.Add("enemies", &Wave::enemies).Add("completed", &Wave::completed);
}

void Level::Fields(engine::FieldList<Level>& f) {
    f.Add("playerStart", &Level::playerStart)
        .Add("navMesh", &Level::navMesh)
        .Add("firstWaveDelay", &Level::firstWaveDelay)
        .Add("timeBetweenWaves", &Level::timeBetweenWaves)
        .Add("startWave", &Level::startWave)
        .Add("waveIndex", &Level::waveIndex)
        .Add("killedEnemyCountInWave", &Level::killedEnemyCountInWave)
        .Add("totalEnemyCountInWave", &Level::totalEnemyCountInWave)
        .Add("maxWave", &Level::maxWave)
        .Add("tutorial", &Level::tutorial);
}

// Needs zombieBases to be filled and has to run before anything is counted, because it changes
// refused entries in place. Negative times are only reported: the timers compare with "greater
// than", so a negative delay has already passed on the first step.
void Level::CheckWaveData() {
    const std::string level = "Level '" + sceneObject().name + "'";
    if (firstWaveDelay < 0)
        engine::Log::Warning(level + ": firstWaveDelay " + std::to_string(firstWaveDelay) +
                             " is negative; spawning starts at once");
    if (timeBetweenWaves < 0)
        engine::Log::Warning(level + ": timeBetweenWaves " + std::to_string(timeBetweenWaves) +
                             " is negative; the next wave follows at once");
    std::size_t total = 0;
    bool overLevel = false;
    for (const auto& base : zombieBases) {
        for (std::size_t w = 0; w < base->waves.size(); ++w) {
            auto& entries = base->waves[w].enemies;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                Enemy& entry = entries[e];
                const std::string where = level + ", base '" + base->sceneObject().name + "', wave " +
                                          std::to_string(w) + ", entry " + std::to_string(e);
                if (entry.spawnTime < 0)
                    engine::Log::Warning(where + ": spawnTime " + std::to_string(entry.spawnTime) +
                                         " is negative; it spawns every frame");
                if (entry.count < 0) {
                    engine::Log::Warning(where + ": count " + std::to_string(entry.count) +
                                         " is negative; it spawns nothing");
                    // Zero makes the entry harmless to the later counts and keeps the unsigned
                    // cast at the end of the loop from seeing a negative number.
                    entry.count = 0;
                } else if (entry.count > kMaxEnemiesPerEntry) {
                    engine::Log::Error(where + ": count " + std::to_string(entry.count) + " is more than " +
                                       std::to_string(kMaxEnemiesPerEntry) + "; the entry is refused");
                    entry.count = 0;
                } else if (total + static_cast<std::size_t>(entry.count) > kMaxZombiesPerLevel) {
                    if (!overLevel)
                        engine::Log::Error(where + ": the level would spawn more than " +
                                           std::to_string(kMaxZombiesPerLevel) +
                                           " zombies; this entry and the ones after it are refused");
                    // Limits the error to one per check, while each entry that would pass the
                    // level's limit is still set to 0.
                    overLevel = true;
                    entry.count = 0;
                }
                // Adds the corrected count, so a refused entry takes up none of the level's
                // allowance.
                total += static_cast<std::size_t>(entry.count);
            }
        }
    }
}

void Level::OnCreate() {
    scr = this;
}

// Searches the children afresh instead of using zombieBases, so it also gives an answer before
// OnStart has filled that list. The counts are then those of the wave data as it stands, before
// CheckWaveData has corrected it.
std::size_t Level::ZombiesAskedFor() const {
    std::size_t total = 0;
    for (const ZombieBase* base : sceneObject().GetComponentsInChildren<ZombieBase>())
        total += ZombiesOf(*base);
    return total;
}

void Level::OnStart() {
    // Starting from an empty list keeps a base from being entered twice if this runs again.
    zombieBases.clear();
    for (ZombieBase* base : sceneObject().GetComponentsInChildren<ZombieBase>())
        zombieBases.emplace_back(base);

    if (engine::NavigationSurface* surface = navMesh.Get())
        surface->Bake();
    else if (!zombieBases.empty())
        engine::Log::Warning("Level '" + sceneObject().name + "' has no navMesh; its zombies cannot walk");

    // Must come before the counts below, or the pool and the progress bar would be sized from
    // entries that are about to be refused.
    CheckWaveData();
    totalEnemyCountInWave = TotalEnemyCountInCurrentWave(0);
    maxWave = MaxWave();

    // One zombie for every zombie the wave data asks for, made now so that play makes none.
    engine::SceneObject& pool = engine::CreateObject("Pool", &transform());
    // Sums the zombies of all bases over all waves: bases asking for 12 and 8 give a pool of 20.
    std::size_t total = 0;
    for (const auto& base : zombieBases) {
        const std::size_t ofBase = ZombiesOf(*base);
        base->aliveZombies.reserve(ofBase);
        total += ofBase;
    }
    // The pool is every zombie that can walk here at once: the crowd needs no more places than that
    // (Detour walks all of its places on every step).
    if (engine::NavigationSurface* surface = navMesh.Get())
        surface->FitCrowd(static_cast<int>(std::min<std::size_t>(total, std::numeric_limits<int>::max())));
    // Both lists get their full size now, so adding up to `total` zombies does not reallocate them
    // during play.
    zombiePool.reserve(total);
    aliveZombies.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        engine::SceneObject* copy = engine::Instantiate(kZombieTemplate, &pool.transform());
        if (!copy) break; // the reason is logged; every further copy would fail the same way
        ZombieController* zombie = copy->GetComponent<ZombieController>();
        if (!zombie) {
            engine::Log::Error(std::string(kZombieTemplate) +
                               " has no ZombieController on its root; no zombie is spawned");
            // The copy is of no use without its controller, so it is removed. The loop stops
            // because further copies of the same template would lack it too.
            engine::Destroy(*copy);
            break;
        }
        zombie->Init();
        // Its variants shown first in play listen to their clips' events from now on.
        copy->ForEachComponentInChildren<EventHandler>([](EventHandler& h) { h.Listen(); }, true);
        zombiePool.emplace_back(zombie);
    }
    // Play may have started before the waves were counted (a new player's first level): the bar learns
    // the count now rather than at the first spawn.
    UpdateProgressBar();
}

void Level::OnUpdate() {
    GameManager* gm = GameManager::instance.Get();
    // While the game manager is absent or its check fails, neither timer advances.
    if (!gm || !gm->UpdateCheck()) return;
    const float dt = engine::Time::DeltaTime();
    if (!startWave) {
        // Runs during every pause too, beside the countdown, and fires first unless reset.
        firstWaveTimer += dt;
        // The comparison is strict, so a delay of 3 seconds ends on the first frame whose sum is
        // above 3. A tutorial level skips the wait.
        if (firstWaveTimer > firstWaveDelay || tutorial) {
            firstWaveTimer = 0;
            startWave = true;
        }
    }
    // Set by CheckWaves, which has already advanced waveIndex, so the total taken below is that of
    // the coming wave.
    if (countDown) {
        waveTimer += dt;
        if (waveTimer > timeBetweenWaves) {
            waveTimer = 0;
            countDown = false;
            startWave = true;
            killedEnemyCountInWave = 0;
            totalEnemyCountInWave = TotalEnemyCountInCurrentWave(waveIndex);
        }
    }
}

ZombieController* Level::GetZombieFromPool() {
    // The position only moves forward, so each pooled zombie is handed out at most once; a killed
    // one is not returned to this queue. Entries that no longer exist are skipped, and null means
    // the pool is used up.
    while (poolNext < zombiePool.size()) {
        if (ZombieController* z = zombiePool[poolNext++].Get()) return z;
    }
    return nullptr;
}

void Level::CheckWaves() {
    // A zombie still alive keeps the wave open, whatever the bases have finished spawning.
    if (!aliveZombies.empty()) return;
    // A base that is gone, or that has no wave at this index, does not hold the others back. With
    // waves of 2 and 3, only the second base is asked at index 2.
    for (const auto& base : zombieBases) {
        if (!base) continue;
        const auto& waves = base->waves;
        // The current wave is still being spawned there.
        if (waveIndex >= 0 && waveIndex < static_cast<int>(waves.size()) &&
            !waves[static_cast<std::size_t>(waveIndex)].completed)
            return;
    }
    // Looks at the last wave of each base, so the longest list decides: with 2 and 3 waves,
    // finishing index 1 is not yet a win. Bases without waves count as done, and so does a level
    // with no bases at all.
    const bool won =
        std::all_of(zombieBases.begin(), zombieBases.end(), [](const engine::Ref<ZombieBase>& base) {
            return !base || base->waves.empty() || base->waves.back().completed;
        });
    if (won) {
        Win();
        return;
    }
    // Clearing startWave ends the present wave, and OnUpdate raises it again when the pause is
    // over. The kill counters keep the old wave's values until then.
    countDown = true;
    startWave = false;
    waveIndex += 1;
    // waveIndex counts from 0 and the warning from 1: after the first wave the index is 1 and the
    // player is told of wave 2.
    if (UIController* hud = UIController::scr.Get()) hud->ShowWarning(waveIndex + 1);
}

// The game manager handles the victory if there is one; otherwise the game is ended directly
// through SA.
void Level::Win() {
    if (GameManager* gm = GameManager::instance.Get())
        gm->Win();
    else
        SA::EndGame(true, 1, false, true);
}

// Passes the number of waves, the current index and the share of this wave killed. The casts keep
// the fraction: 3 of 12 gives 0.25, where integer division would give 0.
void Level::UpdateProgressBar() {
    if (ProgressManager* bar = ProgressManager::scr.Get())
        bar->SetPercent(maxWave, waveIndex,
                        static_cast<float>(killedEnemyCountInWave) /
                            static_cast<float>(totalEnemyCountInWave));
}

// Restarts the count for the wave at waveIndex without changing the index, so the index has to be
// set beforehand.
void Level::NextWave() {
    killedEnemyCountInWave = 0;
    totalEnemyCountInWave = TotalEnemyCountInCurrentWave(waveIndex);
}

// Adds up one wave over all bases that still exist, so the total can shrink if a base is removed.
int Level::TotalEnemyCountInCurrentWave(int index) const {
    int total = 0;
    for (const auto& base : zombieBases)
        if (base) total += base->TotalEnemyCount(index);
    return total;
}

// The level lasts as long as its longest base: lists of 2 and 3 waves give 3, and no bases give 0.
int Level::MaxWave() const {
    std::size_t longest = 0;
    for (const auto& base : zombieBases)
        if (base) longest = std::max(longest, base->waves.size());
    return static_cast<int>(longest);
}
