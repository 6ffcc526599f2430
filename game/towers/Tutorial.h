#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Tower;

// The three-step tutorial, one step per play of a level: swipe so the car drives, buy an upgrade, buy a
// tower. A step shows its hint of the HUD until the player has done it, then marks it learned in the
// saved progress. While a step runs in a level, the level's waves start without their delay.
class Tutorial : public engine::Component {
public:
    enum Step : std::int32_t { Swipe = 0, Upgrade = 1, BuyTower = 2 };
    // The hints' places in the HUD's tutorialObjects.
    static constexpr int kSwipeHint = 0, kUpgradeHint = 1, kTowerHint = 2;

    // After the game manager's first frame, which spawns the level whose towers the tower step reads.
    int ExecutionOrder() const override { return 10; }

    // A step runs in this level and is not done yet.
    bool Running() const { return tutorial; }
    int StepIndex() const { return tutorialIndex; }
    // The tower of the tower step; null in other steps or a level without one.
    Tower* StepTower() const { return t.Get(); }

    void OnStart() override;
    void OnUpdate() override;

private:
    void SwipeStep();
    void UpgradeStep();
    void TowerStep();

    bool tutorial = false;
    std::int32_t tutorialIndex = 0;
    engine::Ref<Tower> t;
};
