// Zombies: their variants and stats, hits and death, the coins of a kill, and the attack event.
#include "EnemyWorld.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/animation/AnimationEvents.h"
#include "engine/animation/Animator.h"
#include "engine/core/Curve.h"
#include "engine/core/VectorMath.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/player/Car.h"
#include "game/player/Player.h"

using StandardAssets::SA;
using Type = ZombieController::ZombieType;

namespace {

// Drives spawned zombies and checks what the player, the base and the save data get to see of
// them. A zombie is hit by calling GetDamage directly, while its own attacks come from the
// animation, either by raising the clip event by hand or by running frames until it fires. Stats
// are curves read at the level in SA::SaveData, so tests replace a curve or change the level to
// get known numbers. Where a death must take a zombie off its base's list, the test first puts it
// there by hand. Damage counts only while SA::IsGame is true.
class Zombies : public EnemyWorld {};

TEST_F(Zombies, TheTemplateHasAVariantPerTypeAndASpawnShowsOnlyThatOne) {
    struct Case {
        Type type;
        std::size_t shown;
    };
    // The second number is the position in the zombies list, so that list has to keep the order of
    // the types: Zombie2 is expected at index 1.
    const Case cases[] = {{Type::Zombie1, 0}, {Type::Zombie2, 1}, {Type::Zombie3, 2}};
    for (const auto& c : cases) {
        ZombieController& z = SpawnZombie(c.type);
        ASSERT_EQ(z.zombies.size(), 3u);
        EXPECT_TRUE(z.sceneObject().ActiveSelf());
        EXPECT_TRUE(z.sceneObject().CompareTag("Zombie"));
        EXPECT_EQ(z.sceneObject().layer, 10);
        // All three looks are checked, not just the wanted one, because a second active look would
        // leave two variants on the same root.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(z.zombies[i]->sceneObject().ActiveSelf(), i == c.shown)
                << engine::EnumName(c.type) << " " << i;
        Zombie* shown = z.zombies[c.shown].Get();
        EXPECT_EQ(z.ActiveZombie(), shown);
        // One agent serves all variants, so radius and avoidance priority have to be taken over
        // from the variant shown; values left from the template would fit only one of them.
        EXPECT_EQ(z.agent->radius, shown->radius);
        EXPECT_EQ(z.agent->avoidancePriority, shown->priority);
        ASSERT_TRUE(shown->animator);
        EXPECT_TRUE(shown->animator->Valid());
    }
}

TEST_F(Zombies, StatsAreTheirCurvesAtTheLevelsWonSoFarTruncatedForWholeNumbers) {
    ZombieController& z = SpawnZombie();
    Zombie& v = *z.ActiveZombie();
    v.damageCurve = engine::Curve::Linear(0, 5.9f, 10, 15.9f);     // 5.9 + level
    v.rewardCurve = engine::Curve::Linear(0, -3.7f, 10, 6.3f);     // -3.7 + level
    v.speedCurve = engine::Curve::Linear(0, 1.0f, 10, 2.0f);       // 1 + level / 10
    v.attackSpeedCurve = engine::Curve::Linear(0, 0.5f, 10, 1.5f); // 0.5 + level / 10
    struct Case {
        int level, damage, reward;
        float speed, attackSpeed;
    };
    // Whole-number stats are cut toward zero, not rounded down: at level 0 the reward -3.7 gives
    // -3, and at level 3 the value -0.7 gives 0. Level 20 lies past the last key at 10, where the
    // curve holds its end value, so damage is 15.9 cut to 15 and not 25.
    const Case cases[] = {{0, 5, -3, 1.0f, 0.5f}, {3, 8, 0, 1.3f, 0.8f}, {20, 15, 6, 2.0f, 1.5f}};
    for (const auto& c : cases) {
        // The level changes after the spawn and the stats follow it, so they have to be read from
        // the save data at each call and not be kept from the spawn.
        SA::SaveData->level = c.level;
        EXPECT_EQ(v.Damage(), c.damage) << c.level;
        EXPECT_EQ(v.Reward(), c.reward) << c.level;
        EXPECT_NEAR(v.Speed(), c.speed, 1e-5f) << c.level;
        EXPECT_NEAR(v.AttackSpeed(), c.attackSpeed, 1e-5f) << c.level;
    }
}

TEST_F(Zombies, TheShippedStraightLineStatsAreNeverCutOneBelowAWholeNumber) {
    // Float arithmetic gives 5.9999995 where the line through (0, 3) and (20, 15) is 6 at level 5.
    ZombieController& z = SpawnZombie();
    // Counts the comparisons really made, since levels without a whole value are skipped and the
    // test could otherwise pass without checking anything.
    int wholeCases = 0;
    for (const auto& variant : z.zombies) {
        Zombie& v = *variant;
        const auto damage = [](Zombie& zombie) { return zombie.Damage(); };
        const auto reward = [](Zombie& zombie) { return zombie.Reward(); };
        const std::pair<const char*, std::function<int(Zombie&)>> stats[] = {{"damage", damage},
                                                                             {"reward", reward}};
        // Same order as stats above: index s picks both the stat to call and the curve it is
        // compared with.
        const engine::Curve* curves[] = {&v.damageCurve, &v.rewardCurve};
        for (int s = 0; s < 2; ++s) {
            // A curve of straight pieces: each level on the piece between the keys around it.
            const auto& keys = curves[s]->Keys();
            // The line below is drawn between keys[k - 1] and keys[k], so fewer than two keys
            // would read outside the list.
            ASSERT_GE(keys.size(), 2u) << stats[s].first;
            for (int level = 0; level <= 20; ++level) {
                // k is the right-hand key of the piece. It moves on only while the level lies
                // strictly past that key, so a level exactly on a key uses the piece that ends
                // there, and it stops at the last key.
                std::size_t k = 1;
                while (k + 1 < keys.size() && level > keys[k].time) ++k;
                // Worked out in double as the reference for the float curve. Through (0, 3) and
                // (20, 15) at level 5 this is 3 + 12 * 5 / 20 = 6, where a plain cut of the float
                // result would give 5.
                const double exact =
                    keys[k - 1].value + (static_cast<double>(keys[k].value) - keys[k - 1].value) *
                                            (level - keys[k - 1].time) / (keys[k].time - keys[k - 1].time);
                // Only whole values are at risk from a tiny error below them; a value such as 6.6
                // is cut to 6 either way.
                if (std::abs(exact - std::round(exact)) > 1e-6) continue;
                ++wholeCases;
                SA::SaveData->level = level;
                EXPECT_EQ(stats[s].second(v), static_cast<int>(std::round(exact)))
                    << stats[s].first << " at level " << level;
            }
        }
    }
    // Asks for more than 20 whole values over all variants and both stats, so a change of the
    // curves that leaves few of them is noticed here.
    EXPECT_GT(wholeCases, 20);
}

TEST_F(Zombies, HitsLowerHealthAndTheHitThatReachesZeroKills) {
    struct Case {
        std::vector<int> hits;
        std::size_t killedBy; // 1-based
    };
    // With 10 health, three hits of 4 leave 6, 2 and -2, so the third kills by overshooting; 3, 3,
    // 3 and 1 leave 7, 4, 1 and exactly 0, which kills as well.
    const Case cases[] = {{{10}, 1}, {{4, 4, 4}, 3}, {{3, 3, 3, 1}, 4}};
    for (const auto& c : cases) {
        ZombieController& z = SpawnZombie();
        Zombie& v = *z.ActiveZombie();
        // Set after the spawn, yet the hits are counted from 10: the test relies on the health not
        // being fixed from the curve during the spawn itself.
        v.healthCurve = engine::Curve::Constant(10);
        // SpawnZombie alone is not relied on to list the zombie; the entry made here is what the
        // check for an empty list below needs to mean something.
        Spawner().aliveZombies.emplace_back(&z);
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_FALSE(z.IsDead());
            z.GetDamage(c.hits[i]);
            EXPECT_EQ(z.IsDead(), i + 1 >= c.killedBy) << "hit " << i + 1;
        }
        // Not compared with zero exactly, because an overshooting hit leaves the health negative,
        // as the -2 of the second case.
        EXPECT_LE(v.Health(), 0);
        // Dead: out of its base's list, collider and agent off, the death look shown.
        EXPECT_TRUE(Spawner().aliveZombies.empty());
        EXPECT_FALSE(z.col->Enabled());
        EXPECT_FALSE(z.agent->Enabled());
        EXPECT_FALSE(v.animator->Enabled());
        for (const auto& o : v.hideObj) EXPECT_FALSE(o->ActiveSelf());
        for (const auto& o : v.showObj) EXPECT_TRUE(o->ActiveSelf());
        EXPECT_TRUE(z.sceneObject().ActiveSelf()); // the root stays; the zombie is not reused
        const int after = v.Health();
        // Without a check for death in GetDamage this hit would lower the health further and could
        // run the death, with its reward, a second time.
        z.GetDamage(5); // a second bullet of the same moment
        EXPECT_EQ(v.Health(), after);
    }
}

// The death look's pieces are thrown away from the car far enough to be seen flying, and fall back to the
// ground: a kill by the car, 1.5 units away, on the shipped zombie.
TEST_F(Zombies, TheDeathLooksPiecesFlyVisiblyAwayFromTheCar) {
    engine::SceneObject& car = engine.CreateObject("Car");
    // The car stands at z -1.5 and the zombie at the origin, so "away from the car" is the
    // direction of positive z, which the loop below checks for each piece.
    car.transform().SetPosition({0, 0, -1.5f});
    Player& player = car.AddComponent<Player>();
    player.tr = &car.transform();
    player.cars.emplace_back(&engine.CreateObject("Model", &car.transform()).AddComponent<Car>());
    engine::SceneObject& ground = engine.CreateObject("Ground");
    // The box is one unit thick and centred at -0.5, which puts its top at height 0, where the
    // zombie stands.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().size = {100, 1, 100};
    Run(0.1);

    ZombieController& z = SpawnZombie(ZombieController::ZombieType::Zombie1, {0, 0, 0});
    Spawner().aliveZombies.emplace_back(&z);
    Zombie& v = *z.ActiveZombie();
    // Damage equal to the health left brings it to exactly zero, the smallest hit that kills.
    z.GetDamage(v.Health());
    ASSERT_TRUE(z.IsDead());
    // Start positions are taken after the kill has shown the pieces and before the next frame
    // moves them, so the distances below are those of the flight alone.
    std::vector<std::pair<engine::Transform*, glm::vec3>> pieces;
    for (const auto& look : v.showObj)
        for (engine::RigidBody* body : look->GetComponentsInChildren<engine::RigidBody>())
            pieces.emplace_back(&body->transform(), body->transform().Position());
    // Also keeps the average below from being taken over an empty list, whose 0 would be blamed on
    // pieces that hardly moved.
    ASSERT_GE(pieces.size(), 4u);
    Run(0.6);
    float away = 0, highest = 0;
    for (const auto& [piece, start] : pieces) {
        const glm::vec3 moved = piece->Position() - start;
        // Horizontal distance only, as an average: each piece adds its length divided by the
        // number of pieces, so falling or rising does not count as flying away.
        away += glm::length(glm::vec2(moved.x, moved.z)) / static_cast<float>(pieces.size());
        EXPECT_GT(moved.z, 0) << piece->Owner().name << " flies away from the car, not toward it";
        highest = std::max(highest, piece->Position().y);
    }
    EXPECT_GT(away, 1.5f) << "the pieces hardly moved";
    EXPECT_LT(away, 8.0f) << "the pieces fly out of the picture";
    Run(1.5);
    for (const auto& [piece, start] : pieces) EXPECT_LT(piece->Position().y, 1.0f) << "back on the ground";
}

TEST_F(Zombies, HitsOutsideALevelRunAreIgnoredEntirely) {
    ZombieController& z = SpawnZombie();
    const int full = z.ActiveZombie()->Health();
    SA::SetIsGame(false);
    // Twice the full health would certainly kill if the hit counted, so a zombie still at full
    // health shows that it was dropped before any part of it was applied.
    z.GetDamage(full * 2);
    EXPECT_FALSE(z.IsDead());
    EXPECT_EQ(z.ActiveZombie()->Health(), full);
    EXPECT_TRUE(engine::Haptics::Played().empty());
    SA::SetIsGame(true);
    z.GetDamage(1);
    // The list was empty just before, so the one pulse belongs to this hit and shows that damage
    // is accepted again once the run is on.
    ASSERT_EQ(engine::Haptics::Played().size(), 1u);
    EXPECT_EQ(engine::Haptics::Played()[0].kind, static_cast<int>(SA::HapticTypes::LightImpact));
}

TEST_F(Zombies, AKillPaysItsRewardWhenTheCoinArrivesFiveTimesOverUntilTheUpgradeStepIsLearned) {
    MakeHud();
    Run(kDt); // the coin pool is made
    struct Case {
        bool learned;
        int factor;
    };
    for (const Case c : {Case{false, 5}, Case{true, 1}}) {
        SA::SaveData->tutorial2Learned = c.learned;
        // Coins and level are set back in each round, because the round before left its payment
        // and level 3 in the shared save data.
        SA::SaveData->coins = 0;
        SA::SaveData->level = 0;
        ZombieController& z = SpawnZombie();
        z.GetDamage(100000);
        ASSERT_TRUE(z.IsDead());
        // Nothing may be paid at the kill itself: after 0.9 s the coin is still on its way, and
        // the further 0.2 s below bring it in.
        Run(0.9);
        EXPECT_EQ(SA::SaveData->coins, 0) << c.learned;
        // The reward is read when the coin arrives: a win in between pays the next level's.
        SA::SaveData->level = 3;
        Run(0.2);
        // Reward() is read here at level 3, like the payment, so the first round expects five
        // times that value and the second the plain value.
        EXPECT_EQ(SA::SaveData->coins, z.ActiveZombie()->Reward() * c.factor) << c.learned;
        EXPECT_EQ(coinText->text, std::to_string(SA::SaveData->coins));
    }
}

TEST_F(Zombies, TheAttackClipsDamageEventHitsTheBaseWithTheZombiesDamage) {
    PlayerBase& base = MakeBase(100);
    for (Type type : {Type::Zombie1, Type::Zombie2, Type::Zombie3}) {
        ZombieController& z = SpawnZombie(type, {0, 0, -1});
        // Read anew for each type, since the base keeps the damage done by the types before.
        const int before = base.Health();
        const int ran = engine::AnimationEvents::Raise(z.ActiveZombie()->sceneObject(), "Damage");
        // One handler is expected to run; a second one on the same object would hit the base twice
        // per swing.
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(base.Health(), before - z.ActiveZombie()->Damage()) << engine::EnumName(type);
        // This event has a handler too, but must leave the base's health as the "Damage" event
        // left it.
        EXPECT_EQ(engine::AnimationEvents::Raise(z.ActiveZombie()->sceneObject(), "ChangeAttack"), 1);
        EXPECT_EQ(base.Health(), before - z.ActiveZombie()->Damage());
    }
}

TEST_F(Zombies, InsideTheBaseVolumeAZombieTurnsToTheBaseAndHitsItOncePerAttackCycle) {
    PlayerBase& base = MakeBase(1000);
    ZombieController& z = SpawnZombie(Type::Zombie1, {0, 0, -1.5f});
    z.ActiveZombie()->attackSpeedCurve = engine::Curve::Constant(1);
    z.ActiveZombie()->speedCurve = engine::Curve::Constant(1);      // one attack cycle per second
    z.transform().SetRotation(engine::LookRotation(engine::kBack)); // turned away from the base
    // 1 when the zombie faces the base, 0 when side on and -1 when turned away, which is how it
    // starts here.
    const auto facing = [&] { return glm::dot(z.transform().Forward(), engine::kForward); };
    engine.RunFrame(kDt);
    engine.RunFrame(kDt); // the trigger contact is reported after the physics step
    engine::Animator& animator = *z.ActiveZombie()->animator;
    EXPECT_TRUE(animator.GetBool("Attack"));
    EXPECT_FALSE(animator.GetBool("Run"));
    EXPECT_LT(facing(), 0.5f); // turning, not snapped round
    Run(0.5);
    EXPECT_GT(facing(), 0.99f);
    // Read only after the turn, so a hit landed during the first half second is not counted among
    // the three.
    const int before = base.Health();
    Run(3);
    // At one cycle per second, three seconds hold three whole cycles, so the count does not depend
    // on where in its cycle the attack stood at the start.
    EXPECT_EQ(before - base.Health(), 3 * z.ActiveZombie()->Damage());
}

TEST_F(Zombies, TheAttackRunsAtSpeedTimesModifierTimesAttackSpeed) {
    PlayerBase& base = MakeBase(100000);
    struct Case {
        float speed, modifier, attackSpeed;
        int hitsIn3s;
    };
    // The factors multiply to cycles per second, and three seconds give three times that: 0.5 x 2
    // x 2 = 2, so 6 hits. The three rows before it double one factor each, which shows that none
    // of them is left out.
    const Case cases[] = {{1, 1, 1, 3}, {1, 1, 2, 6}, {2, 1, 1, 6}, {1, 2, 1, 6}, {0.5f, 2, 2, 6}};
    for (const auto& c : cases) {
        ZombieController& z = SpawnZombie(Type::Zombie1, {0, 0, -1.5f});
        z.speedModifier = c.modifier;
        z.ActiveZombie()->speedCurve = engine::Curve::Constant(c.speed);
        z.ActiveZombie()->attackSpeedCurve = engine::Curve::Constant(c.attackSpeed);
        // Gives the contact and the attack time to begin, so the three seconds measured below
        // start with the zombie already attacking.
        Run(0.2);
        const int before = base.Health();
        Run(3);
        EXPECT_EQ(before - base.Health(), c.hitsIn3s * z.ActiveZombie()->Damage())
            << c.speed << " " << c.modifier << " " << c.attackSpeed;
        // All cases share one base; a zombie left active would go on hitting it and spoil the
        // counts of the next cases.
        z.sceneObject().SetActive(false);
    }
}

} // namespace
