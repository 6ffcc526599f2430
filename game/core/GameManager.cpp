#include "game/core/GameManager.h"

#include "engine/core/Time.h"
#include "game/core/SA.h"

using StandardAssets::SA;

engine::Ref<GameManager> GameManager::instance;
bool GameManager::canPlayHaptic = false;

void GameManager::OnCreate() { instance = this; }

void GameManager::OnUpdate() { CheckHaptic(); }

void GameManager::CheckHaptic() {
    if (canPlayHaptic) return; // the time does not run while the throttle is open
    hapticTime += engine::Time::DeltaTime();
    if (hapticTime >= 0.1f) {
        canPlayHaptic = true;
        hapticTime = 0;
    }
}

void GameManager::StartGame() { isGameStarted = true; }

void GameManager::StopGame() {}

void GameManager::Win() {
    StopGame();
    SA::EndGame(true, 1, false, true);
}

void GameManager::Lose() {
    StopGame();
    SA::EndGame(false, 0, false, true);
}

void GameManager::EventLevelStart() {
    if (SA::SaveData) SA::SaveData->levelStarts += 1;
    StartGame();
}

void GameManager::EventLevelEnd(bool) { isGameStarted = false; }
