#pragma once
// A small world for the wave and zombie classes: the shipped zombie template, a game manager in play,
// a HUD with its coin counter and coin flights, and the player's base, all made in code.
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
#include "engine/physics/Collider.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/economy/UIMoveManager.h"
#include "game/enemies/Healthbar.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"

class EnemyWorld : public PlayWorld {
protected:
    EnemyWorld() : PlayWorld("enemies", 5) {}

    void SetUp() override {
        PlayWorld::SetUp();
        GameManager::canPlayHaptic = true;
    }

    // The coin counter and a pool of coin icons.
    void MakeHud() {
        engine::SceneObject& o = engine.CreateObject("HUD");
        coinText = &engine.CreateObject("Coins", &o.transform()).AddComponent<engine::Text>();
        coinText->transform().SetPosition({650, 1240, 0});
        hud = &o.AddComponent<UIController>();
        hud->coinText = coinText;
        auto& flights = engine.CreateObject("Coin Flights", &o.transform()).AddComponent<UIMoveManager>();
        flights.prefObject = {"Spawnables/Coin Icon"};
        flights.count = 5;
    }
    // The player's base at the origin with a trigger volume and a health bar (no images: text only).
    PlayerBase& MakeBase(int fullHealth = 100) {
        engine::SceneObject& o = engine.CreateObject("Player Base");
        o.SetActive(false); // its creation hooks run once its fields are set, as content does it
        o.tag = "PlayerBase";
        auto& volume = o.AddComponent<engine::BoxCollider>();
        volume.isTrigger = true;
        volume.size = {4, 2, 4};
        volume.center = {0, 1, 0};
        volume.Refresh();
        engine::SceneObject& bar = engine.CreateObject("Health Bar", &o.transform());
        healthText = &engine.CreateObject("Value", &bar.transform()).AddComponent<engine::Text>();
        auto& healthbar = bar.AddComponent<Healthbar>();
        healthbar.value = healthText;
        auto& base = o.AddComponent<PlayerBase>();
        base.healthbar = &healthbar;
        base.startHealth = fullHealth;
        o.SetActive(true);
        return base;
    }
    // A pooled zombie as the level makes them, and a base to spawn it from.
    ZombieController& MakeZombie() {
        engine::SceneObject* o = engine.Instantiate("Spawnables/Zombie");
        EXPECT_NE(o, nullptr);
        auto* z = o->GetComponent<ZombieController>();
        z->Init();
        return *z;
    }
    ZombieBase& Spawner() {
        if (!spawner) spawner = &engine.CreateObject("Zombie Base").AddComponent<ZombieBase>();
        return *spawner;
    }
    ZombieController& SpawnZombie(ZombieController::ZombieType type = ZombieController::ZombieType::Zombie1,
                                  glm::vec3 at = {0, 0, -10}) {
        ZombieController& z = MakeZombie();
        z.Init();
        z.Spawn(type, Spawner(), at);
        return z;
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine.RunFrame(kDt);
    }

    UIController* hud = nullptr;
    engine::Text* coinText = nullptr;
    engine::Text* healthText = nullptr;
    ZombieBase* spawner = nullptr;
};
