// A level played in the real game: a fixture level with two zombie bases, one with three waves and one
// with one. Waves start, pause and end; the last death of the last wave wins; zombies left alone take
// the base and the level is lost.
#include "tests/support/GameFixture.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationEvents.h"
#include "engine/animation/Animator.h"
#include "engine/canvas/Text.h"
#include "engine/platform/Files.h"
#include "game/economy/UIController.h"
#include "game/enemies/Healthbar.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/ProgressManager.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"

using StandardAssets::SA;
using Type = ZombieController::ZombieType;

namespace {

struct Spawned {
    double time; // seconds of game time since play started
    std::string base;
    Type type;
    ZombieController* zombie;
};

class WaveRun : public GameFixture {
protected:
    // The fixture level as "Levels/Level 1", changed by `edit` (its root object's JSON).
    void UseLevel(const std::function<void(nlohmann::json& level)>& edit = {}) {
        std::ifstream in(std::string(VANTRO_TEST_DATA_DIR) + "/enemies/Two Bases.json");
        nlohmann::json doc = nlohmann::json::parse(in);
        if (edit) edit(doc["objects"][0]);
        WriteFile(content / "resources/Levels/Level 1.json", doc.dump(1));
    }
    static nlohmann::json& LevelFields(nlohmann::json& level) { return level["components"][0]["fields"]; }
    // The game scene without its tutorial, whose steps would start every wave without its delay.
    void WithoutTutorial() {
        const auto scene = content / "scenes/game.json";
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
        auto& roots = doc["objects"];
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if ((*it)["name"] == "Tutorial") {
                roots.erase(it);
                break;
            }
        WriteFile(scene, doc.dump(1));
    }

    // Boots a new player into the game scene: the first level starts by itself.
    void Play() {
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        for (int i = 0; i < 5 && !Level::scr; ++i) RunFrames(1);
        ASSERT_TRUE(Level::scr);
        ASSERT_TRUE(SA::IsGame());
        level = Level::scr.Get();
        playStart = eng->clock().gameTime;
        Step(); // the level's set-up: its bases, its surface and its pool
    }
    double Now() const { return eng->clock().gameTime - playStart; }

    // One frame; new zombies are recorded with the base that spawned them.
    void Step() {
        RunFrames(1);
        const int waveBefore = wave;
        wave = level->waveIndex;
        if (wave != waveBefore) waveChanges.push_back(Now());
        if (level->killedEnemyCountInWave < killedBefore) resets.push_back(Now());
        killedBefore = level->killedEnemyCountInWave;
        for (const auto& base : level->ZombieBases())
            for (const auto& z : base->aliveZombies)
                if (seen.insert(z.Get()).second)
                    spawned.push_back({Now(), base->sceneObject().name, z->type, z.Get()});
    }
    // Steps until `done` holds; false if it did not within `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void KillAlive() {
        const auto alive = level->aliveZombies; // a death changes the list
        for (const auto& z : alive) z->GetDamage(100000);
    }
    bool PanelActive(const char* name) {
        auto* o = eng->Scenes().ActiveScene().Find(std::string("Canvas/") + name);
        return o && o->ActiveSelf();
    }
    std::string Banner() {
        auto* o = eng->Scenes().ActiveScene().Find("Canvas/Level/pan_safeArea/Wave Banner");
        if (!o || !o->ActiveSelf()) return "";
        return UIController::scr->waveWarningIndex->text;
    }
    StandardAssets::SaveData Saved() {
        std::string error;
        auto bytes = engine::Files::ReadAll(SavePath(), error);
        EXPECT_TRUE(bytes) << error;
        auto read = StandardAssets::SaveData::FromBytes(bytes ? *bytes : std::vector<std::uint8_t>{});
        EXPECT_TRUE(read.data) << read.error;
        return read.data ? *read.data : StandardAssets::SaveData{};
    }

    Level* level = nullptr;
    double playStart = 0;
    int wave = 0;
    int killedBefore = 0;
    std::set<ZombieController*> seen;
    std::vector<Spawned> spawned;
    std::vector<double> waveChanges, resets;
};

constexpr double kFrame = 1.0 / 60;

// Within a frame or two after `at`: the first frame past an interval, and the frame a timer fires in.
::testing::AssertionResult JustAfter(double time, double at) {
    // Frames of 1/60 s in single precision add up to a hair over the nominal time, which counts as past.
    if (time > at - 1e-6 && time <= at + 3 * kFrame + 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << time << " is not just after " << at;
}

TEST_F(WaveRun, WavesStartPauseAndEndAndTheLastDeathOfTheLastWaveWins) {
    UseLevel();
    WithoutTutorial();
    Play();
    EXPECT_EQ(level->maxWave, 3);
    EXPECT_EQ(Banner(), "WAVE 1");
    EXPECT_EQ(level->PoolCount(), 6);

    // Wave 1: the start delay of 2 s, then each base on its own timer.
    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 3; }, 10));
    ASSERT_EQ(spawned[0].base, "Base A");
    EXPECT_TRUE(JustAfter(spawned[0].time, 2 + 0.5));
    EXPECT_EQ(spawned[1].base, "Base B");
    EXPECT_TRUE(JustAfter(spawned[1].time, 2 + 0.8));
    EXPECT_EQ(spawned[2].base, "Base A");
    EXPECT_TRUE(JustAfter(spawned[2].time, spawned[0].time + 0.5));
    EXPECT_EQ(level->totalEnemyCountInWave, 3);
    Step(); // base A flags its part completed

    KillAlive();
    const double cleared = Now();
    EXPECT_EQ(level->waveIndex, 1);
    EXPECT_FALSE(level->startWave);
    EXPECT_EQ(Banner(), "WAVE 2");
    EXPECT_NEAR(ProgressManager::scr->Percent(), 1.0f / 3, 1e-6f);
    EXPECT_EQ(ProgressManager::scr->waveText->text, "WAVE 1/3"); // until the next spawn or death

    // Wave 2 is base A's alone: spawning resumes with the start timer (2 s), the counters are reset by
    // the countdown (5 s) and then count only what is still to spawn.
    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 4; }, 10));
    EXPECT_TRUE(JustAfter(spawned[3].time, cleared + 2 + 2));
    EXPECT_EQ(spawned[3].type, Type::Zombie1);
    ASSERT_TRUE(StepUntil([&] { return !resets.empty(); }, 10));
    EXPECT_TRUE(JustAfter(resets[0], cleared + 5));
    EXPECT_EQ(level->killedEnemyCountInWave, 0);
    EXPECT_EQ(level->totalEnemyCountInWave, 1);
    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 5; }, 10));
    EXPECT_EQ(spawned[4].type, Type::Zombie3);
    Step();
    KillAlive();
    EXPECT_EQ(level->waveIndex, 2); // base B, with one wave, does not hold the level up
    EXPECT_EQ(Banner(), "WAVE 3");

    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 6; }, 10));
    EXPECT_EQ(spawned[5].type, Type::Zombie2);
    Step();
    const int coinsBeforeLastKill = SA::SaveData->coins;
    const int lastReward = spawned[5].zombie->ActiveZombie()->Reward();
    spawned[5].zombie->GetDamage(100000);

    // Won at that death: play stops at once, the level counter is saved, the panel follows 1 s later.
    EXPECT_FALSE(SA::IsGame());
    EXPECT_FALSE(GameManager::instance->UpdateCheck());
    EXPECT_EQ(SA::SaveData->level, 1);
    const StandardAssets::SaveData saved = Saved();
    EXPECT_EQ(saved.level, 1);
    EXPECT_EQ(saved.coins, coinsBeforeLastKill); // the winning kill's coins are still flying
    RunFrames(59);
    EXPECT_FALSE(PanelActive("Win"));
    RunFrames(1);
    EXPECT_TRUE(PanelActive("Win"));
    RunFrames(10);
    // The winning kill pays the next level's reward (the counter has advanced), five times over.
    EXPECT_EQ(SA::SaveData->coins, coinsBeforeLastKill + 5 * spawned[5].zombie->ActiveZombie()->Reward());
    EXPECT_GE(spawned[5].zombie->ActiveZombie()->Reward(), lastReward);
    EXPECT_EQ(level->waveIndex, 2);
    EXPECT_EQ(spawned.size(), 6u);
}

TEST_F(WaveRun, WithTheTutorialEveryWaveStartsWithoutDelay) {
    UseLevel([](nlohmann::json& l) { LevelFields(l)["tutorial"] = true; });
    Play();
    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 3; }, 10));
    // The first spawn one interval after play starts (the level counts from its first frame).
    EXPECT_TRUE(JustAfter(spawned[0].time, 0.5));
    EXPECT_TRUE(JustAfter(spawned[1].time, 0.8));
    Step();
    KillAlive();
    const double cleared = Now();
    Step();
    EXPECT_TRUE(level->startWave); // on the frame after the clear
    ASSERT_TRUE(StepUntil([&] { return spawned.size() == 4; }, 10));
    EXPECT_TRUE(JustAfter(spawned[3].time, cleared + 2));
    // The countdown still resets the counters timeBetweenWaves after the clear.
    ASSERT_TRUE(StepUntil([&] { return !resets.empty(); }, 10));
    EXPECT_TRUE(JustAfter(resets[0], cleared + 5));
}

TEST_F(WaveRun, ZombiesLeftAloneTakeTheBaseAndThenStandStill) {
    UseLevel();
    Play();
    PlayerBase* base = PlayerBase::scr.Get();
    ASSERT_TRUE(base);
    const int full = base->BaseHealth();
    // Walking to the base, then attacking it inside its volume, facing it.
    ASSERT_TRUE(StepUntil([&] { return base->Health() < full; }, 30));
    bool attackerFacesBase = false;
    for (const auto& z : level->aliveZombies) {
        engine::Animator& a = *z->ActiveZombie()->animator;
        if (!a.GetBool("Attack")) continue;
        EXPECT_FALSE(a.GetBool("Run"));
        glm::vec3 to = base->BasePosition() - z->transform().Position();
        to.y = 0;
        attackerFacesBase =
            attackerFacesBase || glm::dot(glm::normalize(to), z->transform().Forward()) > 0.9f;
    }
    EXPECT_TRUE(attackerFacesBase);

    ASSERT_TRUE(StepUntil([&] { return !SA::IsGame(); }, 60));
    EXPECT_EQ(base->Health() <= 0, true);
    EXPECT_TRUE(PanelActive("Lose")); // at once
    EXPECT_FALSE(GameManager::instance->UpdateCheck());
    EXPECT_EQ(base->healthbar->value->text, "0");

    RunFrames(10);
    const auto survivors = level->aliveZombies;
    ASSERT_FALSE(survivors.empty());
    std::vector<glm::vec3> where;
    for (const auto& z : survivors) {
        engine::Animator& a = *z->ActiveZombie()->animator;
        EXPECT_FALSE(a.GetBool("Run"));
        EXPECT_FALSE(a.GetBool("Attack"));
        where.push_back(z->transform().Position());
    }
    const int healthAfterLoss = base->Health();
    const std::size_t spawnedAtLoss = spawned.size();
    for (int i = 0; i < 180; ++i) Step();
    for (std::size_t i = 0; i < survivors.size(); ++i)
        EXPECT_LT(glm::length(survivors[i]->transform().Position() - where[i]), 1e-3f) << i;
    EXPECT_EQ(spawned.size(), spawnedAtLoss); // the bases spawn no more
    // Later hits, on the base and on the zombies, change nothing.
    engine::AnimationEvents::Raise(survivors[0]->ActiveZombie()->sceneObject(), "Damage");
    EXPECT_EQ(base->Health(), healthAfterLoss);
    const int zombieHealth = survivors[0]->ActiveZombie()->Health();
    survivors[0]->GetDamage(100000);
    EXPECT_FALSE(survivors[0]->IsDead());
    EXPECT_EQ(survivors[0]->ActiveZombie()->Health(), zombieHealth);
    EXPECT_EQ(SA::SaveData->level, 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

} // namespace
