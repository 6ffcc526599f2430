#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

// The game scene's conductor of a level run: has the level chosen and spawned, starts the run at once
// for a new player, reports starts and ends, and owns the haptic throttle that SA::PlayHaptic uses.
class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> instance;
    // True when the next haptic pulse may play; closed for 0.1 s of game time after each pulse.
    static bool canPlayHaptic;

    engine::Ref<engine::Camera> garageCamera; // the menu view; off when a level starts
    engine::Ref<engine::Camera> gameCamera;   // on when a level starts
    engine::Ref<engine::Camera> uiCamera;     // on when a level starts

    // Per-frame gameplay acts only while this is true.
    bool UpdateCheck() const { return isGameStarted; }

    void StartGame();
    void StopGame();
    void Win();
    void Lose();
    void EventLevelStart();
    void EventLevelEnd(bool win);
    void EventTutorial(const std::string& step);
    void EventCustomExample();

    static void Fields(engine::FieldList<GameManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void CheckHaptic();

    bool isGameStarted = false;
    float hapticTime = 0; // game time since the throttle closed
};
