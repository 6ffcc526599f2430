// Soldiers: the values of a level, the highest level, the zombies in range in the order they came, the
// 3 degree rule for shooting, and the shots of the shooting clip.
#include "TowerWorld.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/animation/AnimationEvents.h"
#include "engine/animation/Animator.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Curve.h"
#include "engine/physics/Collider.h"
#include "game/towers/Bullet.h"
#include "game/towers/Gun.h"
#include "game/towers/Soldier.h"

namespace {

class Soldiers : public TowerWorld {
protected:
    // The shipped rifleman standing on the ground at the origin, facing +z, bought at level 1.
    Soldier& MakeSoldier(bool buy = true) {
        engine::SceneObject* o = engine.Instantiate("Towers/Soldier1");
        EXPECT_NE(o, nullptr);
        Soldier& s = *o->GetComponent<Soldier>();
        s.rangeCurve = engine::Curve::Constant(4);
        s.attackSpeedCurve = engine::Curve::Constant(1.5f);
        o->SetActive(false);
        if (buy) {
            s.Buy();
            s.Upgrade();
        }
        return s;
    }
    bool Shooting(const Soldier& s) const { return s.anim->GetBool("Shoot"); }
    // Frames until the soldier has `count` zombies in range (at most a second).
    void UntilInRange(const Soldier& s, std::size_t count) {
        for (int i = 0; i < 60 && s.nearZombies.size() < count; ++i) Frames(1);
        ASSERT_EQ(s.nearZombies.size(), count);
    }
};

TEST_F(Soldiers, ALevelSetsDamageRangeIndicatorsAndRateFromTheCurves) {
    Soldier& s = MakeSoldier(false);
    s.damageCurve = engine::Curve({{1, 5.9f}, {2, 8.2f}, {3, 11}});
    s.rangeCurve = engine::Curve({{1, 4}, {2, 4.5f}, {3, 5}});
    s.attackSpeedCurve = engine::Curve({{1, 1}, {2, 1.25f}, {3, 1.5f}});
    struct Case {
        int damage;
        float range, speed;
    };
    const Case cases[] = {{5, 4, 1}, {8, 4.5f, 1.25f}, {11, 5, 1.5f}};
    s.Buy();
    EXPECT_TRUE(s.sceneObject().ActiveSelf());
    for (int level = 1; level <= 3; ++level) {
        s.Upgrade();
        const Case& c = cases[level - 1];
        EXPECT_EQ(s.level, level);
        EXPECT_EQ(s.Damage(), c.damage) << level;
        EXPECT_FLOAT_EQ(s.sphereCollider->radius, c.range) << level;
        EXPECT_EQ(s.range1->sizeDelta, glm::vec2(2 * c.range)) << level;
        EXPECT_EQ(s.range2->sizeDelta, glm::vec2(2 * c.range)) << level;
        EXPECT_FLOAT_EQ(s.AttackSpeed(), c.speed) << level;
    }
}

TEST_F(Soldiers, TheLastKeyOfTheDamageCurveIsTheHighestLevel) {
    Soldier& s = MakeSoldier(false);
    s.damageCurve = engine::Curve({{1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 9}});
    s.Buy();
    for (int level = 1; level <= 5; ++level) {
        s.Upgrade();
        EXPECT_EQ(s.Max(), level == 5) << level;
    }
    EXPECT_EQ(s.Damage(), 9);
}

TEST_F(Soldiers, TheFirstZombieInIsTheTargetAndADeadOneIsDroppedFromTheFrontWithoutAShot) {
    Soldier& s = MakeSoldier();
    ZombieController& a = SpawnZombie({0, 0, 2});
    UntilInRange(s, 1);
    ZombieController& b = SpawnZombie({-1, 0, 1}); // nearer, but later
    UntilInRange(s, 2);
    EXPECT_EQ(s.nearZombies[0].Get(), &a);
    EXPECT_EQ(s.nearZombies[1].Get(), &b);
    Frames(1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(s.ShootDirection(), glm::vec3(0, 0, 1), 1e-4f)));

    a.GetDamage(100000); // dies; its collider goes quietly, so it stays in the list
    ASSERT_TRUE(a.IsDead());
    EXPECT_EQ(s.nearZombies.size(), 2u);
    Frames(1);
    EXPECT_EQ(s.nearZombies.size(), 1u);
    EXPECT_EQ(s.nearZombies[0].Get(), &b);
    EXPECT_FALSE(Shooting(s));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(s.ShootDirection(), glm::vec3(0, 0, 1), 1e-4f))); // no new aim
    Frames(1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(s.ShootDirection(), glm::normalize(glm::vec3(-1, 0, 1)), 1e-4f)));
}

TEST_F(Soldiers, ItShootsOnlyWhileFacingTheTargetWithinThreeDegrees) {
    struct Case {
        glm::vec3 at;
        bool firstFrame;
    };
    const Case cases[] = {
        {{0.1f, 0, 3}, true},  // about 1.9 degrees off: at once
        {{3, 0, 0.2f}, false}, // about 86 degrees off: only once turned
        {{0, 0, -3}, false},   // behind
    };
    for (const auto& c : cases) {
        Soldier& s = MakeSoldier();
        ZombieController& z = SpawnZombie(c.at);
        UntilInRange(s, 1);
        EXPECT_EQ(Shooting(s), c.firstFrame) << c.at.x << "," << c.at.z;
        EXPECT_EQ(s.Angle() < 3, c.firstFrame);
        Run(1);
        EXPECT_TRUE(Shooting(s)) << c.at.x << "," << c.at.z;
        EXPECT_LT(s.Angle(), 3.0f);
        // Facing the zombie now, level with the ground.
        const glm::vec3 facing = s.transform().Forward();
        EXPECT_NEAR(facing.y, 0, 1e-4f);
        EXPECT_GT(glm::dot(facing, glm::normalize(glm::vec3(c.at.x, 0, c.at.z))),
                  std::cos(glm::radians(3.0f)));
        engine::Destroy(s.sceneObject());
        engine::Destroy(z.sceneObject());
        Frames(1);
    }
}

TEST_F(Soldiers, WithNobodyInRangeThePlaybackSpeedReturnsToOne) {
    Soldier& s = MakeSoldier();
    ZombieController& z = SpawnZombie({0, 0, 3});
    UntilInRange(s, 1);
    EXPECT_FLOAT_EQ(s.anim->speed, 1.5f);
    EXPECT_TRUE(Shooting(s));
    z.transform().SetPosition({0, 0, 30}); // walks out of range
    for (int i = 0; i < 30 && !s.nearZombies.empty(); ++i) Frames(1);
    ASSERT_TRUE(s.nearZombies.empty());
    EXPECT_FLOAT_EQ(s.anim->speed, 1);
    EXPECT_FALSE(Shooting(s));
}

TEST_F(Soldiers, TheShootingClipFiresTheGunAlongTheAimWithTheLevelsDamage) {
    Soldier& s = MakeSoldier();
    s.damageCurve = engine::Curve::Constant(3);
    s.Upgrade(); // level 2, damage 3
    ZombieController& z = SpawnZombie({0, 0, 3.5f});
    const int full = z.ActiveZombie()->Health();
    UntilInRange(s, 1);
    Gun& gun = *s.gun;
    const std::size_t free = gun.bullets.size();
    ASSERT_EQ(free, 5u);
    Bullet& first = *gun.bullets.front();
    // The clip's event, as the animation raises it.
    EXPECT_EQ(engine::AnimationEvents::Raise(s.anim->sceneObject(), "Shoot"), 1);
    EXPECT_TRUE(first.Flying());
    EXPECT_EQ(first.Damage(), 3);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(first.transform().Forward(), s.ShootDirection(), 1e-4f)));
    // Left alone, the clip keeps shooting at the playback speed of the level.
    Run(2);
    EXPECT_LT(z.ActiveZombie()->Health(), full - 3);
}

// The shot line from the muzzle, parallel to the aim from the soldier's feet to the zombie's, must pass
// through a zombie anywhere in range: close ones too, where a muzzle held far out ahead puts it above
// their heads. Every shipped soldier at level 1 on its tower, a zombie standing 1 to 4 units ahead.
TEST_F(Soldiers, ALevelOneSoldierOnItsTowerHitsNineShotsInTenAtOneToFourUnits) {
    constexpr float kTowerTop = 1.8f; // the plot's soldier point
    int column = 0;
    for (const char* name : {"Towers/Soldier1", "Towers/Soldier2", "Towers/Soldier3", "Towers/Soldier4",
                             "Towers/Soldier5"}) {
        for (const float distance : {1.0f, 2.0f, 3.0f, 4.0f}) {
            // Each case far from the others, so no soldier sees another case's zombie.
            const float x = 100.0f * static_cast<float>(++column);
            engine::SceneObject* o = engine.Instantiate(name);
            ASSERT_NE(o, nullptr) << name;
            o->transform().SetPosition({x, kTowerTop, 0});
            Soldier& s = *o->GetComponent<Soldier>();
            o->SetActive(false);
            s.Buy();
            s.Upgrade();
            s.anim->SetEnabled(false); // the shots below are the clip's events, one at a time
            ZombieController& z = SpawnZombie({x, 0, distance});
            z.ActiveZombie()->SetHealth(1000000);
            const int full = z.ActiveZombie()->Health();
            UntilInRange(s, 1);
            Frames(30); // turned and aiming
            for (int shot = 0; shot < 10; ++shot) {
                engine::AnimationEvents::Raise(s.anim->sceneObject(), "Shoot");
                Frames(20); // the bullet's flight, and its return to the gun
            }
            const int hits = (full - z.ActiveZombie()->Health()) / s.Damage();
            EXPECT_GE(hits, 9) << name << " at " << distance << " units";
            o->SetActive(false);
        }
    }
}

} // namespace
