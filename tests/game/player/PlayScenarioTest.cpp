// The car in the real game scene: a level started by the game manager, swipes from the primary pointer,
// the first level's forward-and-back rule, ramming zombies.
#include "tests/support/GameFixture.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"
#include "game/player/CameraController.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "tests/game/player/FixtureLevels.h"

namespace {

using namespace fixture_levels;
using StandardAssets::SA;

class Play : public GameFixture {
protected:
    // Scene 1 with the level started: saved level `level`, the fixture map as template `level + 1`.
    void Start(int level = 0) {
        StandardAssets::SaveData saved;
        saved.level = level;
        const auto bytes = saved.ToBytes();
        WriteFile(SavePath(), std::string(bytes.begin(), bytes.end()));
        WriteLevel(content, level + 1, kLoop, {1, 1});
        engine::Input::Reset();
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(2);
        if (level > 0) SA::StartGame(true);
        ASSERT_TRUE(SA::IsGame());
        car = Player::scr.Get();
        ASSERT_NE(car, nullptr);
    }
    glm::vec3 At() const { return car->tr->Position(); }
    void Press(glm::vec2 at) {
        engine::Input::FeedPointerDown(at);
        RunFrames(1);
    }
    void MoveTo(glm::vec2 at) {
        engine::Input::FeedPointerMove(at);
        RunFrames(1);
    }
    void Release() {
        engine::Input::FeedPointerUp(glm::vec2(engine::Input::MousePosition()));
        RunFrames(1);
    }

    Player* car = nullptr;
};

TEST_F(Play, TheLevelStartPutsTheCarOnItsStartPointSwitchesCamerasAndSwipesOn) {
    ASSERT_NO_FATAL_FAILURE(Start(2));
    EXPECT_EQ(At(), CellAt(1, 1));
    EXPECT_TRUE(car->gridMovement->swipeCheck);
    ASSERT_TRUE(GameManager::instance->gameCamera && GameManager::instance->garageCamera);
    EXPECT_TRUE(GameManager::instance->gameCamera->Enabled());
    EXPECT_TRUE(GameManager::instance->uiCamera->Enabled());
    EXPECT_FALSE(GameManager::instance->garageCamera->Enabled());
    EXPECT_EQ(engine::Camera::Main(), GameManager::instance->gameCamera.Get());
    // The rig eases after the car, as far as the scene's limits let it (it stops short of following
    // the car down past the base's row).
    const CameraController* rig = CameraController::scr.Get();
    ASSERT_TRUE(rig);
    RunFrames(240);
    glm::vec3 followed = CellAt(1, 1) + rig->offset;
    if (rig->limitZ) followed.z = std::max(followed.z, rig->zLimit.x);
    EXPECT_TRUE(engine::VectorEquals(rig->transform().Position(), followed));
    GameManager::instance->Lose();
    EXPECT_FALSE(car->gridMovement->swipeCheck);
}

TEST_F(Play, OnTheFirstLevelASidewaysSwipeLeavesTheCarAndTheHeldFingerTurnedUpMovesIt) {
    ASSERT_NO_FATAL_FAILURE(Start(0));
    Press({360, 640});
    MoveTo({460, 640}); // right
    RunFrames(30);
    EXPECT_EQ(At(), CellAt(1, 1));
    EXPECT_FALSE(car->moving);
    MoveTo({460, 800}); // the drag from the press point now points up
    RunFrames(60);
    EXPECT_EQ(At(), CellAt(1, 3)); // stopDistance (one cell) before the top wall
    Release();
    // On a later level the same sideways swipe drives.
    SA::SaveData->level = 1;
    Press({360, 640});
    MoveTo({460, 640});
    Release();
    RunFrames(60);
    EXPECT_EQ(At(), CellAt(3, 3));
}

TEST_F(Play, EveryMoveStartPlaysTheRunClipFromItsBeginning) {
    ASSERT_NO_FATAL_FAILURE(Start(2));
    ASSERT_TRUE(car->anim);
    car->StartMoving();
    RunFrames(10);
    ASSERT_TRUE(car->anim->IsPlaying("Run"));
    ASSERT_GT(car->anim->Time(), 0.1);
    car->StartMoving(); // the run playing already starts again
    EXPECT_TRUE(car->anim->IsPlaying("Run"));
    EXPECT_EQ(car->anim->Time(), 0.0);
}

TEST_F(Play, TheMovingCarHurtsTheZombiesItTouchesAndAStandingOneIsSpared) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ZombieBase& base = eng->CreateObject("Test Base").AddComponent<ZombieBase>();
    auto zombie = [&](glm::vec3 at) -> ZombieController& {
        engine::SceneObject* o = eng->Instantiate("Spawnables/Zombie");
        EXPECT_NE(o, nullptr);
        auto* z = o->GetComponent<ZombieController>();
        z->Spawn(ZombieController::ZombieType::Zombie1, base, at);
        return *z;
    };
    ZombieController& standing = zombie(CellAt(1, 1) + glm::vec3(0.9f, 0, 0)); // touching the car, beside it
    ZombieController& onTheRoad = zombie(CellAt(1, 2));
    ZombieController& elsewhere = zombie(CellAt(3, 2));
    RunFrames(3);
    const int full = standing.ActiveZombie()->Health();
    ASSERT_GT(full, 0);
    // Park them: the test is about the car, not their walk.
    for (ZombieController* z : {&standing, &onTheRoad, &elsewhere}) z->SetEnabled(false);
    RunFrames(20);
    EXPECT_EQ(standing.ActiveZombie()->Health(), full);

    car->damage = full / 2;
    Press({360, 640});
    MoveTo({360, 800});
    Release();
    RunFrames(60);
    ASSERT_EQ(At(), CellAt(1, 3));
    EXPECT_EQ(onTheRoad.ActiveZombie()->Health(), full - full / 2);
    EXPECT_EQ(elsewhere.ActiveZombie()->Health(), full);
    EXPECT_EQ(standing.ActiveZombie()->Health(), full);
}

} // namespace
