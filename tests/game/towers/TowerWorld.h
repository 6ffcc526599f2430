#pragma once
// A small world for the tower classes: a game manager in play, the HUD's coin counter, and zombies of
// the shipped template standing where they are put, all made in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "tests/support/PlayWorld.h"
#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"

class TowerWorld : public PlayWorld {
protected:
    TowerWorld() : PlayWorld("towers", 3) {}

    void SetUp() override {
        PlayWorld::SetUp();
        engine::SceneObject& o = engine.CreateObject("HUD");
        coinText = &engine.CreateObject("Coins", &o.transform()).AddComponent<engine::Text>();
        hud = &o.AddComponent<UIController>();
        hud->coinText = coinText;
    }

    static StandardAssets::SaveData& Save() { return *StandardAssets::SA::SaveData; }

    // A zombie of the shipped template standing at `at` (no base to walk to, no surface to walk on).
    ZombieController& SpawnZombie(glm::vec3 at) {
        if (!spawner) spawner = &engine.CreateObject("Zombie Base").AddComponent<ZombieBase>();
        engine::SceneObject* o = engine.Instantiate("Spawnables/Zombie");
        EXPECT_NE(o, nullptr);
        auto* z = o->GetComponent<ZombieController>();
        z->Init();
        z->Spawn(ZombieController::ZombieType::Zombie1, *spawner, at);
        spawner->aliveZombies.emplace_back(z);
        return *z;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    void Run(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }

    UIController* hud = nullptr;
    engine::Text* coinText = nullptr;
    ZombieBase* spawner = nullptr;
};
