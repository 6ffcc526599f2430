// The car's visible upgrade parts and its reactions to the start and end of a move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/ClipPlayer.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Highlight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"
#include "game/player/Car.h"
#include "game/player/CarPart.h"
#include "game/player/Player.h"
#include "tests/game/player/SwipeTestKit.h"

namespace {

namespace fs = std::filesystem;
using StandardAssets::SA;
using Materials = std::vector<std::shared_ptr<engine::Material>>;

// A car built in code: one model with `health` armour pieces, `damage` weapons and four wheels, each
// part with a renderer, a "pop" clip player and a highlight of its own; materials named by list and tier.
class CarParts : public ::testing::Test {
protected:
    // Gives each test its own content folder and save data. The process id in the folder's name
    // keeps test programs running at the same time from deleting each other's files.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-car-" + std::to_string(::getpid()));
        fs::create_directories(dir / "resources/Anim");
        // The part grows to 1.2 times its size at 0.1 s and is back at 1 when the clip ends at
        // 0.25 s. The length matters to tests that ask right after an update whether "pop" is
        // playing.
        std::ofstream(dir / "resources/Anim/Pop.json")
            << R"({"length": 0.25, "curves": [{"path": "", "scale": [[0, 1], [0.1, 1.2], [0.25, 1]]}]})";
        engine::Resources::SetContentRoot(dir);
        // Cached clips would outlive the change of folder, so a test could otherwise get one
        // loaded from an earlier root.
        engine::Resources::ClearCache();
        SA::SaveData = std::make_shared<StandardAssets::SaveData>();
    }
    void TearDown() override {
        // The save data is shared by the whole program, so it is let go here and does not carry
        // levels into the next test.
        SA::SaveData.reset();
        fs::remove_all(dir);
    }

    // Names run "Armor1 0", "Armor1 1" and so on, so a check on a part's material name shows both
    // the list it came from and its tier.
    Materials Tiers(const std::string& list, int n) {
        Materials m;
        for (int i = 0; i < n; ++i)
            m.push_back(engine::MaterialLibrary::Current().Add(list + " " + std::to_string(i), {1, 1, 1, 1}));
        return m;
    }
    // Each part has its own clip player and highlight, which lets a test see which single part
    // popped or flashed.
    CarPart& Part(engine::SceneObject& parent, const std::string& name, bool active) {
        engine::SceneObject& o = engine.CreateObject(name, &parent.transform());
        o.SetActive(active);
        CarPart& part = o.AddComponent<CarPart>();
        part.renderers.emplace_back(&o.AddComponent<engine::MeshRenderer>());
        auto& clips = o.AddComponent<engine::ClipPlayer>();
        clips.clips.push_back({"pop", "Anim/Pop"});
        part.anims.emplace_back(&clips);
        part.highlight = &o.AddComponent<engine::Highlight>();
        return part;
    }
    Player& MakeCar(int health = 5, int damage = 4) {
        engine::SceneObject& root = engine.CreateObject("Car");
        player = &root.AddComponent<Player>();
        engine::SceneObject& model = engine.CreateObject("Model", &root.transform());
        car = &model.AddComponent<Car>();
        car->carHighlight = &model.AddComponent<engine::Highlight>();
        // Armour and weapons start hidden and wheels shown, so an armour piece or weapon seen
        // later was switched on by UpdateStats.
        for (int i = 0; i < health; ++i)
            car->healthParts.emplace_back(&Part(model, "Armor " + std::to_string(i), false));
        for (int i = 0; i < damage; ++i)
            car->damageParts.emplace_back(&Part(model, "Gun " + std::to_string(i), false));
        for (int i = 0; i < 4; ++i)
            car->speedParts.emplace_back(&Part(model, "Wheel " + std::to_string(i), true));
        player->cars.emplace_back(car);
        // Three tiers in each list; with five armour pieces that covers health levels up to 15
        // before a list runs out.
        player->armorMaterials1 = Tiers("Armor1", 3);
        player->armorMaterials2 = Tiers("Armor2", 3);
        player->wheelMaterials = Tiers("Wheel", 3);
        return *player;
    }
    // Changes the saved levels only. The car shows nothing of it until UpdateStats is called, so a
    // test can set all three at once and then update.
    void Levels(int health, int damage, int speed) {
        SA::SaveData->healthLevel = health;
        SA::SaveData->damageLevel = damage;
        SA::SaveData->speedLevel = speed;
    }
    CarPart& Health(int i) { return *car->healthParts[static_cast<std::size_t>(i)]; }
    static bool Shown(const CarPart& p) { return p.sceneObject().ActiveSelf(); }
    // Reads the shared material of the first renderer; a part that was never painted gives "none"
    // instead of reading through a null pointer.
    static std::string MaterialOf(const CarPart& p) {
        const auto& m = p.renderers[0]->sharedMaterial;
        return m ? m->Name() : "none";
    }
    static bool Popped(const CarPart& p) { return p.anims[0]->IsPlaying("pop"); }
    static bool Flashed(const CarPart& p) { return p.highlight->FlashAmount() > 0; }

    fs::path dir;
    engine::Engine engine;
    Player* player = nullptr;
    Car* car = nullptr;
};

TEST_F(CarParts, FirstUpdateAtHealthThreeShowsTheFirstThreeArmourPiecesInTierZero) {
    MakeCar();
    Levels(3, 0, 0);
    player->UpdateStats();
    // Health level n shows the parts with index below n, so level 3 shows 0, 1 and 2.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(Health(i)), i < 3) << i;
    // Parts below index 3 are painted from armorMaterials2 and the others from armorMaterials1,
    // which is why part 3 gets "Armor1 0" further down.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MaterialOf(Health(i)), "Armor2 0") << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Flashed(Health(i)) || Popped(Health(i))) << "built without animation";
    // The next health step shows part 3.
    Levels(4, 0, 0);
    player->UpdateStats();
    EXPECT_TRUE(Shown(Health(3)));
    EXPECT_EQ(MaterialOf(Health(3)), "Armor1 0");
    EXPECT_TRUE(Flashed(Health(3)));
    EXPECT_TRUE(Popped(Health(3))); // parts from index 3 pop at every animated activation
    EXPECT_FALSE(Shown(Health(4)));
}

TEST_F(CarParts, HealthSevenWithFivePartsRepaintsTheFirstTwoInTierOne) {
    MakeCar();
    Levels(7, 0, 0);
    player->UpdateStats();
    // Levels 1 to 5 put the five pieces on in tier 0, then 6 and 7 start over at pieces 0 and 1 in
    // tier 1. For level 7 that is (7 - 1) mod 5 = 1 as the last piece painted and 6 div 5 = 1 as
    // its tier.
    const char* expected[] = {"Armor2 1", "Armor2 1", "Armor2 0", "Armor1 0", "Armor1 0"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Shown(Health(i))) << i;
        EXPECT_EQ(MaterialOf(Health(i)), expected[i]) << i;
    }
}

TEST_F(CarParts, AnArmourPieceBelowIndexThreePopsOnlyFromItsSecondActivation) {
    MakeCar();
    // This update uses up the silent first build, so the step to level 1 below already counts as a
    // live change and flashes.
    player->UpdateStats(); // level 0: nothing yet
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(Health(i)));
    Levels(1, 0, 0);
    player->UpdateStats();
    EXPECT_TRUE(Shown(Health(0)));
    EXPECT_TRUE(Flashed(Health(0)));
    EXPECT_FALSE(Popped(Health(0)));
    // The levels are taken one at a time, as a player buys them, so each piece is activated by its
    // own step and piece 0 gets its second activation only at level 6.
    for (int level = 2; level <= 6; ++level) {
        Levels(level, 0, 0);
        player->UpdateStats();
    }
    // Level 6 is part 0 again, in tier 1: its second activation pops.
    EXPECT_EQ(MaterialOf(Health(0)), "Armor2 1");
    EXPECT_TRUE(Popped(Health(0)));
    // First() is true here after two activations, so it does not mean that the part is still
    // waiting for its first one.
    EXPECT_TRUE(Health(0).First());
}

TEST_F(CarParts, OneWeaponShowsPerDamageLevelWithoutFlashOrPop) {
    MakeCar();
    Levels(0, 2, 0);
    player->UpdateStats();
    auto gun = [&](int i) -> CarPart& { return *car->damageParts[static_cast<std::size_t>(i)]; };
    // The damage level is used directly as the index: level 2 shows "Gun 2" and hides the rest.
    // This differs from armour, where the pieces add up, and level 0 already has a weapon.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(gun(i)), i == 2) << i;
    Levels(0, 3, 0);
    player->UpdateStats();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(gun(i)), i == 3) << i;
    // The second update is a live change, which makes armour and wheels flash, but swapping
    // weapons stays without any effect.
    EXPECT_FALSE(Flashed(gun(3)));
    EXPECT_FALSE(Popped(gun(3)));
}

TEST_F(CarParts, WheelsTakeTheMaterialOfTheirSpeedTier) {
    MakeCar();
    Levels(0, 0, 4);
    player->UpdateStats(); // 4 div 3 wheel materials: tier 1
    for (const auto& wheel : car->speedParts) {
        // All wheels take the same tier at once, unlike armour, where one level paints one piece.
        EXPECT_EQ(MaterialOf(*wheel), "Wheel 1");
        EXPECT_FALSE(Flashed(*wheel));
    }
    // 6 div 3 = 2, the last of the three wheel materials; level 9 would ask for a fourth.
    Levels(0, 0, 6);
    player->UpdateStats();
    for (const auto& wheel : car->speedParts) {
        EXPECT_EQ(MaterialOf(*wheel), "Wheel 2");
        EXPECT_TRUE(Flashed(*wheel)); // a live change flashes
        EXPECT_FALSE(Popped(*wheel)); // but wheels never went through Activate
    }
}

TEST_F(CarParts, StatsComeFromTheUpgradeCurvesAtTheSavedLevelsDamageTruncated) {
    MakeCar();
    player->damage = 7; // the designer's values stand while no upgrade controller is there
    player->speed = 9;
    player->UpdateStats();
    EXPECT_EQ(player->damage, 7);
    EXPECT_FLOAT_EQ(player->speed, 9);
    auto& upgrades = engine.CreateObject("Upgrades").AddComponent<UpgradeController>();
    // Each level adds 10, so level 3 gives 10.9 + 30 = 40.9, and the whole-number damage drops the
    // fraction. The speed curve gives 8 + 5 = 13 at level 5.
    upgrades.damageUpgradeCurve = engine::Curve::Linear(0, 10.9f, 10, 110.9f);
    upgrades.speedUpgradeCurve = engine::Curve::Linear(0, 8, 10, 18);
    Levels(0, 3, 5);
    player->UpdateStats();
    EXPECT_EQ(player->damage, 40); // 40.9 truncated
    EXPECT_FLOAT_EQ(player->speed, 13);
}

TEST_F(CarParts, ShortMaterialListsAreReportedInsteadOfReadPast) {
    MakeCar();
    // Leaves only tier 0, while level 7 needs tier 1 for its first two pieces. Damage level 9
    // likewise points past the four weapons.
    player->armorMaterials2.resize(1);
    Levels(7, 9, 0);
    // Has to exist before UpdateStats, because it can only hold what is logged while it is there.
    engine::LogCapture log;
    player->UpdateStats();
    EXPECT_TRUE(log.Contains("armorMaterials2 has no entry 1")) << log.Text();
    EXPECT_TRUE(log.Contains("damageParts has no entry 9")) << log.Text();
    // A missing material must not stop the rest of the update: the piece is still switched on.
    EXPECT_TRUE(Shown(Health(0))); // shown, in the material it had
}

TEST_F(CarParts, ChangeCarShowsOneModelAndIgnoresIndexesOutsideTheList) {
    MakeCar();
    engine::SceneObject& second = engine.CreateObject("Second", &player->transform());
    // With two cars the valid indexes are 0 and 1, so 2 and -1 below test the first index outside
    // the list at either end.
    player->cars.emplace_back(&second.AddComponent<Car>());
    player->ChangeCar(1);
    EXPECT_FALSE(car->sceneObject().ActiveSelf());
    EXPECT_TRUE(second.ActiveSelf());
    EXPECT_EQ(player->carIndex, 1);
    player->ChangeCar(2);
    player->ChangeCar(-1);
    // Checked after both bad calls: neither the index nor the shown model may change, or the
    // player could be left with no car in view.
    EXPECT_EQ(player->carIndex, 1);
    EXPECT_TRUE(second.ActiveSelf());
    player->ChangeCar(0);
    EXPECT_TRUE(car->sceneObject().ActiveSelf());
    EXPECT_FALSE(second.ActiveSelf());
}

// The car on the swipe grid: turning, the run and bump looks, exhausts.
class CarMoves : public CarParts {
protected:
    void SetUp() override {
        // Runs first because it creates the folder that the two clips below are written to.
        CarParts::SetUp();
        // Both clips hold the position at zero, so they never shift the model and the tests can
        // look at the clip names alone. "Run" loops and goes on until something replaces it, while
        // "Bump" ends by itself after 0.3 s.
        std::ofstream(dir / "resources/Anim/Run.json")
            << R"({"length": 0.5, "loop": true, "curves": [{"path": "", "position": [[0, [0, 0, 0]], [0.5, [0, 0, 0]]]}]})";
        std::ofstream(dir / "resources/Anim/Bump.json")
            << R"({"length": 0.3, "curves": [{"path": "", "position": [[0, [0, 0, 0]], [0.3, [0, 0, 0]]]}]})";
    }
    // Adds the player to the car of the swipe world. Its objects belong to that world's engine,
    // not to the fixture's own, so only frames run through the world move them.
    void Build(swipe_test::SwipeWorld& world) {
        world.Box();
        // Stands in the row z = 4 and stops a move to the right at x = 4, one unit before it; the
        // turn in the bump test ends there.
        world.Wall({5, 0, 4});
        engine::SceneObject& model = world.engine.CreateObject("Model", &world.car->transform());
        player = &world.car->AddComponent<Player>();
        player->gridMovement = world.move;
        player->speed = 20;
        auto& clips = model.AddComponent<engine::ClipPlayer>();
        clips.clips = {{"Run", "Anim/Run"}, {"Bump", "Anim/Bump"}};
        player->anim = &clips;
        engine::SceneObject& smoke = world.engine.CreateObject("Smoke", &model.transform());
        exhaust = &smoke.AddComponent<engine::ParticleEffect>();
        // Without this the smoke could already be emitting before the first move, and the check
        // that a move starts it would prove nothing.
        exhaust->playOnAwake = false;
        car = &model.AddComponent<Car>();
        car->exhausts.emplace_back(exhaust);
        player->cars.emplace_back(car);
        engine::SceneObject& hit = world.engine.CreateObject("Hit", &world.car->transform());
        wallHit = &hit.AddComponent<engine::ParticleEffect>();
        wallHit->playOnAwake = false;
        // A single burst instead of a lasting effect, so IsPlaying tells of a recent hit.
        wallHit->looping = false;
        player->wallHitParticle = wallHit;
        player->wheelMaterials = Tiers("Wheel", 1);
    }
    // Counts all pulses of the kind recorded so far, not those since the last call, so a test
    // keeps an earlier count and compares with it. The comparison adds 1 for a match and 0
    // otherwise.
    int Pulses(SA::HapticTypes kind) {
        int n = 0;
        for (const auto& p : engine::Haptics::Played()) n += p.kind == static_cast<int>(kind);
        return n;
    }

    engine::ParticleEffect* exhaust = nullptr;
    engine::ParticleEffect* wallHit = nullptr;
};

TEST_F(CarMoves, AMoveTurnsTheCarRunsItsExhaustsAndTakesTheCarSpeed) {
    swipe_test::SwipeWorld world;
    Build(world);
    world.Press();
    // The drag alone starts the move; everything up to Release is checked while the finger is
    // still down.
    world.DragTo({100, 0});
    EXPECT_TRUE(player->moving);
    // The grid movement has a speed of its own, which the player replaces with the car's when a
    // move begins.
    EXPECT_FLOAT_EQ(world.move->speed, 20);
    EXPECT_NEAR(glm::dot(world.car->transform().Forward(), engine::kRight), 1, 1e-5f);
    EXPECT_TRUE(player->anim->IsPlaying("Run"));
    EXPECT_TRUE(exhaust->IsEmitting());
    world.Release();
    // Enough frames for the car to reach the wall and stop, so the checks after this see the end
    // of the move.
    world.Frames(30);
    EXPECT_FALSE(player->moving);
    EXPECT_FALSE(exhaust->IsEmitting());
    EXPECT_EQ(player->anim->CurrentClipName(), "Bump"); // the first stop differs from "no direction yet"
}

TEST_F(CarMoves, AStopInTheSameDirectionAsThePreviousOnePlaysNoBump) {
    swipe_test::SwipeWorld world;
    Build(world);
    world.Swipe({0, 100}, 30);
    ASSERT_EQ(world.Position(), glm::vec3(0, 0, 4));
    // Taken after the first stop, which already gave a pulse, so that later stops can be judged by
    // the difference.
    const int medium = Pulses(SA::HapticTypes::MediumImpact);
    EXPECT_GE(medium, 1);

    // Forward again, against the wall the car stands at: a zero-length move, no bump.
    wallHit->Stop();
    world.Swipe({0, 100}, 30);
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    // The move did start and play "Run", but with the same direction as the stop before it there
    // was no bump to replace that clip.
    EXPECT_TRUE(player->anim->IsPlaying("Run"));
    EXPECT_FALSE(wallHit->IsPlaying());
    EXPECT_EQ(Pulses(SA::HapticTypes::MediumImpact), medium);

    // A turn: bump, particle and a medium pulse.
    world.Swipe({100, 0}, 10);
    EXPECT_EQ(world.Position(), glm::vec3(4, 0, 4));
    EXPECT_TRUE(player->anim->IsPlaying("Bump"));
    EXPECT_TRUE(wallHit->IsPlaying());
    EXPECT_EQ(Pulses(SA::HapticTypes::MediumImpact), medium + 1);
}

// Zombies of 100 health on the grid; the car, a trigger volume tagged "Player", rams for 30.
class Ramming : public CarMoves {
protected:
    // Wires a zombie by hand with just a hit volume and one variant. Inside this class the
    // function's name hides the game's Zombie type, which is why the component is written
    // ::Zombie.
    ZombieController& Zombie(swipe_test::SwipeWorld& world, const std::string& name, glm::vec3 at) {
        engine::SceneObject& root = world.engine.CreateObject(name);
        root.tag = "Zombie";
        auto& hitVolume = root.AddComponent<engine::SphereCollider>();
        hitVolume.SetRadius(0.3f);
        auto& controller = root.AddComponent<ZombieController>();
        controller.tr = &root.transform();
        controller.col = &hitVolume;
        engine::SceneObject& look = world.engine.CreateObject("Zombie1", &root.transform());
        auto& variant = look.AddComponent<::Zombie>();
        // Set before Spawn, so every zombie here starts from 100 whatever the saved level is.
        variant.healthCurve = engine::Curve::Constant(100);
        controller.zombies.emplace_back(&variant);
        // Made on the first call and shared by the later ones, since Spawn needs a base to belong
        // to.
        if (!base) base = &world.engine.CreateObject("Base").AddComponent<ZombieBase>();
        controller.Spawn(ZombieController::ZombieType::Zombie1, *base, at);
        return controller;
    }
    static int Health(ZombieController& z) { return z.ActiveZombie()->Health(); }

    ZombieBase* base = nullptr;
};

TEST_F(Ramming, TheMovingCarDamagesTheZombiesItTouchesAndAStandingOneDoesNot) {
    swipe_test::SwipeWorld world;
    Build(world);
    world.car->tag = "Player";
    auto& volume = world.car->AddComponent<engine::SphereCollider>();
    volume.isTrigger = true;
    // Together with the zombies' radius of 0.3 the car touches whatever comes within 0.7 units of
    // its centre.
    volume.SetRadius(0.4f);
    // isTrigger is written as a plain field, so the refresh comes after it, once the volume has
    // its final settings.
    volume.Refresh();
    player->damage = 30;
    // Zombies ignore damage outside a level run, so without this all three would stay at 100 even
    // when rammed.
    SA::SetIsGame(true);
    ZombieController& beside = Zombie(world, "Beside", {0.5f, 0, 0}); // touching the standing car
    // On the car's way, which runs along x = 0 from z 0 to 4. The next one stands 3 units to the
    // side, far outside the 0.7 at which they touch.
    ZombieController& ahead = Zombie(world, "Ahead", {0, 0, 2.5f});
    ZombieController& aside = Zombie(world, "Aside", {3, 0, 2.5f});
    world.Frames(5);
    // The two overlap for five frames, 0.5 being less than 0.7, and still no damage is done,
    // because the car is not moving.
    EXPECT_EQ(Health(beside), 100);

    world.Swipe({0, 100}, 30);
    ASSERT_EQ(world.Position(), glm::vec3(0, 0, 4));
    // One hit of 30 for the whole pass: the damage belongs to the start of the touch, not to each
    // frame of it.
    EXPECT_EQ(Health(ahead), 70);
    EXPECT_EQ(Health(aside), 100);
    EXPECT_EQ(Health(beside), 100); // the car drove away from it: no new touch
    // The flag is shared by the whole program and TearDown does not reset it, so it is cleared
    // here for the tests that follow.
    SA::SetIsGame(false);
}

} // namespace
