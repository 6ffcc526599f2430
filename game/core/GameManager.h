#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The game scene's conductor of a level run: starts and ends it, reports it, and owns the haptic
// throttle that SA::PlayHaptic uses.
class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> instance;
    // True when the next haptic pulse may play; closed for 0.1 s of game time after each pulse.
    static bool canPlayHaptic;

    bool UpdateCheck() const { return isGameStarted; }

    void StartGame();
    void StopGame();
    void Win();
    void Lose();
    void EventLevelStart();
    void EventLevelEnd(bool win);

    void OnCreate() override;
    void OnUpdate() override;

private:
    void CheckHaptic();

    bool isGameStarted = false;
    float hapticTime = 0;
};
