// Guns and bullets: the pool made at purchase, first in first out reuse, flights that hit and flights
// that hit nothing, and what a shot does when every bullet is out.
#include "TowerWorld.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEffect.h"
#include "game/towers/Bullet.h"
#include "game/towers/Gun.h"

namespace {

class Guns : public TowerWorld {
protected:
    // A gun at the origin shooting along +z from a muzzle 0.8 above the ground.
    Gun& MakeGun(int poolCount, float speed) {
        engine::SceneObject& o = engine.CreateObject("Gun");
        mag = &engine.CreateObject("Mag", &o.transform()).transform();
        mag->SetLocalPosition({0, 0.8f, -0.2f});
        muzzle = &engine.CreateObject("Muzzle", &o.transform()).transform();
        muzzle->SetLocalPosition({0, 0.8f, 0});
        flash = &engine.CreateObject("Flash", &muzzle->Owner().transform())
                     .AddComponent<engine::ParticleEffect>();
        flash->playOnAwake = false;
        flash->looping = false;
        flash->duration = 0.1f;
        flash->lifetime = 0.05f;
        flash->burstCount = 3;
        flash->rate = 0;
        Gun& gun = o.AddComponent<Gun>();
        gun.bulletTemplate = {"Towers/Bullet"};
        gun.muzzle = muzzle;
        gun.mag = mag;
        gun.flashParticle = flash;
        gun.poolCount = poolCount;
        gun.bulletSpeed = speed;
        gun.Init();
        return gun;
    }
    // A solid box standing on the ground at distance z ahead of the gun, tagged as asked.
    engine::SceneObject& Block(const std::string& tag, float z) {
        engine::SceneObject& o = engine.CreateObject(tag + " Block");
        o.tag = tag;
        o.transform().SetLocalPosition({0, 1, z});
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = {2, 2, 0.2f};
        box.Refresh();
        return o;
    }
    static float Along(const Bullet& b) { return b.transform().Position().z; }

    engine::Transform* mag = nullptr;
    engine::Transform* muzzle = nullptr;
    engine::ParticleEffect* flash = nullptr;
};

TEST_F(Guns, InitMakesThePoolInactiveUnderTheMagazine) {
    Gun& gun = MakeGun(5, 10);
    ASSERT_EQ(gun.bullets.size(), 5u);
    for (const auto& b : gun.bullets) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->sceneObject().ActiveSelf());
        EXPECT_EQ(b->transform().Parent(), mag);
        EXPECT_FALSE(b->Flying());
    }
}

// A soldier's gun is created with its tower plot, long before the tower is bought: it builds its
// bullets then, outside the scene, and buying only places them. A template that cannot be read is
// reported when the tower is bought, as if nothing had been built before.
TEST_F(Guns, AGunCreatedBeforePlayBuildsItsBulletsOutsideTheSceneAndPlacesThemAtInit) {
    struct Case {
        std::string bulletTemplate;
        std::size_t bullets;
        bool reported;
    };
    const Case cases[] = {{"Towers/Bullet", 4, false}, {"Towers/No Such Bullet", 0, true}};
    for (const auto& c : cases) {
        engine::SceneObject& o = engine.CreateObject("Soldier Gun");
        o.SetActive(false);
        engine::Transform& magazine = engine.CreateObject("Mag", &o.transform()).transform();
        Gun& gun = o.AddComponent<Gun>();
        gun.bulletTemplate = {c.bulletTemplate};
        gun.mag = &magazine;
        gun.poolCount = 4;
        engine::LogCapture log;
        o.SetActive(true); // created: the pool is built now
        EXPECT_EQ(log.Text(), "") << c.bulletTemplate;
        EXPECT_TRUE(magazine.Owner().Children().empty()) << c.bulletTemplate;
        EXPECT_TRUE(gun.bullets.empty()) << c.bulletTemplate;
        gun.Init();
        EXPECT_EQ(log.Contains("No Such Bullet"), c.reported) << log.Text();
        EXPECT_EQ(log.Count("[error]"), c.reported ? 1 : 0) << log.Text();
        ASSERT_EQ(gun.bullets.size(), c.bullets) << c.bulletTemplate;
        EXPECT_EQ(magazine.Owner().Children().size(), c.bullets);
        for (const auto& b : gun.bullets) {
            ASSERT_TRUE(b);
            EXPECT_FALSE(b->sceneObject().ActiveSelf());
            EXPECT_EQ(b->transform().Parent(), &magazine);
        }
        if (c.bullets == 0) continue;
        // A prepared bullet flies like one made at Init.
        Bullet& first = *gun.bullets.front();
        gun.Shoot(1, {0, 0, 1});
        Frames(3);
        EXPECT_TRUE(first.Flying());
        EXPECT_TRUE(first.sceneObject().ActiveSelf());
        EXPECT_GT(Along(first), 0.5f);
    }
}

TEST_F(Guns, AHitBulletReturnsAQuarterSecondLaterToTheBackOfTheList) {
    Gun& gun = MakeGun(5, 10);
    Block("Zombie", 3);
    std::vector<Bullet*> order;
    for (const auto& b : gun.bullets) order.push_back(b.Get());

    gun.Shoot(4, engine::kForward);
    Bullet& shot = *order[0];
    EXPECT_EQ(gun.bullets.size(), 4u);
    EXPECT_EQ(gun.bullets.front().Get(), order[1]);
    EXPECT_TRUE(shot.Flying());
    EXPECT_TRUE(shot.sceneObject().ActiveSelf());
    EXPECT_EQ(shot.transform().Parent(), nullptr); // flies in world space
    EXPECT_EQ(shot.Damage(), 4);

    int frames = 0;
    while (shot.Flying() && frames < 120) Frames(1), ++frames;
    ASSERT_FALSE(shot.Flying());
    // Stopped at the block, and still there, visible, for a while.
    EXPECT_GT(Along(shot), 3 - 0.1f - 0.15f);
    EXPECT_LT(Along(shot), 3.1f);
    const float stoppedAt = Along(shot);
    Run(0.2);
    EXPECT_TRUE(shot.sceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(Along(shot), stoppedAt);
    EXPECT_EQ(gun.bullets.size(), 4u);
    Run(0.07);
    ASSERT_EQ(gun.bullets.size(), 5u);
    EXPECT_EQ(gun.bullets.back().Get(), &shot);
    EXPECT_EQ(gun.bullets.front().Get(), order[1]);
    EXPECT_FALSE(shot.sceneObject().ActiveSelf());
    EXPECT_EQ(shot.transform().Parent(), mag);
}

TEST_F(Guns, ABulletThatHitsNothingStopsAtTheFirstFramePastTwoSecondsAndFliesFullyWhenReused) {
    Gun& gun = MakeGun(1, 10);
    engine::SceneObject& block = Block("Zombie", 3);
    Bullet& bullet = *gun.bullets.front();
    gun.Shoot(1, engine::kForward);
    Run(0.6); // a short flight to the block, and back
    ASSERT_EQ(gun.bullets.size(), 1u);

    engine::Destroy(block);
    Frames(1);
    gun.Shoot(1, engine::kForward);
    int frames = 0;
    while (bullet.Flying() && frames < 200) Frames(1), ++frames;
    EXPECT_EQ(frames, 121); // 121 / 60 s is the first frame time beyond 2 s
    EXPECT_GT(bullet.FlightTime(), 2.0f);
    EXPECT_LT(bullet.FlightTime(), 2.0f + 1.5f / 60);
    EXPECT_NEAR(Along(bullet), 10 * bullet.FlightTime(), 1e-3f);
    Run(0.2);
    EXPECT_TRUE(gun.bullets.empty());
    Run(0.07);
    EXPECT_EQ(gun.bullets.size(), 1u);
}

TEST_F(Guns, BulletsFlyThroughEverythingButZombiesAndHurtOnlyTheFirstZombieTheyTouch) {
    Gun& gun = MakeGun(1, 10);
    Block("Untagged", 1.5f);
    Block("PlayerBase", 2.5f);
    ZombieController& first = SpawnZombie({0, 0, 5});
    ZombieController& behind = SpawnZombie({0, 0, 5.8f});
    Frames(2);
    const int full = first.ActiveZombie()->Health();
    ASSERT_EQ(behind.ActiveZombie()->Health(), full);
    Bullet& bullet = *gun.bullets.front();
    gun.Shoot(6, engine::kForward);
    Run(0.8);
    EXPECT_FALSE(bullet.Flying());
    // Between the first touch and the zombie's middle: contacts are found at physics steps.
    EXPECT_GT(Along(bullet), 5 - 0.3f - 0.15f);
    EXPECT_LT(Along(bullet), 5.0f);
    EXPECT_EQ(first.ActiveZombie()->Health(), full - 6);
    EXPECT_EQ(behind.ActiveZombie()->Health(), full);
}

TEST_F(Guns, WithOneBulletAndAShotEveryHalfSecondEverySecondShotOnlyFlashes) {
    Gun& gun = MakeGun(1, 10);
    ZombieController& zombie = SpawnZombie({0, 0, 3}); // 3 units from the muzzle
    Frames(2);
    const int full = zombie.ActiveZombie()->Health();
    Bullet& bullet = *gun.bullets.front();
    std::vector<bool> launched;
    std::vector<int> backAfter; // frames from each launch to the bullet's return
    int sinceLaunch = -1;
    for (int frame = 0; frame < 5 * 30 + 40; ++frame) {
        if (frame % 30 == 0 && frame < 5 * 30) {
            flash->Stop();
            gun.Shoot(1, engine::kForward);
            EXPECT_TRUE(flash->IsPlaying()) << "frame " << frame; // the flash plays either way
            launched.push_back(bullet.Flying());
            if (bullet.Flying()) sinceLaunch = 0;
        }
        Frames(1);
        if (sinceLaunch >= 0 && ++sinceLaunch && !gun.bullets.empty()) {
            backAfter.push_back(sinceLaunch);
            sinceLaunch = -1;
        }
    }
    EXPECT_EQ(launched, (std::vector<bool>{true, false, true, false, true}));
    ASSERT_EQ(backAfter.size(), 3u);
    for (int frames : backAfter) EXPECT_NEAR(frames / 60.0, 0.53, 0.04); // 2.55 units of flight and 0.25 s
    EXPECT_EQ(zombie.ActiveZombie()->Health(), full - 3);
}

} // namespace
