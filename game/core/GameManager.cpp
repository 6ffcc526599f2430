/*
 * Carries a level run from scene start to result. OnStart has the level spawned first, because the
 * event methods read their numbers from LevelSpawnManager. EventLevelStart reports the start and
 * then calls StartGame, which places the car, switches the cameras and opens swiping; Win and Lose
 * close swiping and hand the result to SA::EndGame. Other objects of the scene are reached through
 * static references that are tested before use, so a missing one skips just the steps that need
 * it.
 */
#include "game/core/GameManager.h"

#include "engine/core/Time.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/Input.h"
#include "game/core/LevelSpawnManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/player/GridMovement.h"
#include "game/player/Player.h"
#include "game/ui/EventScript.h"

using StandardAssets::EventScript;
using StandardAssets::SA;

engine::Ref<GameManager> GameManager::instance;
bool GameManager::canPlayHaptic = false;

namespace {
// The numbers of the level being played; zero when the scene has no level selection.
struct LevelNumbers {
    int number = 0, name = 0, loops = 0;
};
LevelNumbers Numbers() {
    LevelNumbers n;
    if (LevelSpawnManager* l = LevelSpawnManager::scr.Get()) {
        n.number = l->levelNumber;
        n.name = l->levelName;
        n.loops = l->loops;
    }
    return n;
}
} // namespace

void GameManager::Fields(engine::FieldList<GameManager>& f) {
    f.Add("garageCamera", &GameManager::garageCamera)
        .Add("gameCamera", &GameManager::gameCamera)
        .Add("uiCamera", &GameManager::uiCamera);
}

void GameManager::OnCreate() {
    instance = this;
}

void GameManager::OnStart() {
    if (LevelSpawnManager* levels = LevelSpawnManager::scr.Get()) levels->Spawn();
    if (UIController* hud = UIController::scr.Get()) hud->UpdateMoney(0);
    // A player who has not won a level yet plays at once; others start from the menu.
    if (SA::GetLevel() == 0) SA::StartGame(true);
}

void GameManager::OnUpdate() {
    CheckHaptic();
    // The developer coin grant, in development builds only; saved with the next save.
    if (SA::IsDevelopmentBuild() && engine::Input::GetKeyDown(engine::Key::Space)) {
        if (UIController* hud = UIController::scr.Get()) hud->UpdateMoney(10000);
        if (UpgradeController* upgrades = UpgradeController::scr.Get()) upgrades->UpdateButtons();
    }
}

void GameManager::CheckHaptic() {
    if (canPlayHaptic) return; // the time does not run while the throttle is open
    hapticTime += engine::Time::DeltaTime();
    // At 0.04 s a frame the sum reads 0.04, 0.08, 0.12 and the throttle opens on the third frame.
    // The extra 0.02 s is dropped, not carried into the next wait.
    if (hapticTime >= 0.1f) {
        canPlayHaptic = true;
        hapticTime = 0;
    }
}

void GameManager::StartGame() {
    isGameStarted = true;
    Level* level = Level::scr.Get();
    if (level) level->UpdateProgressBar();
    Player* car = Player::scr.Get();
    // The car is moved only when it, its transform and the level's start point are all there;
    // otherwise it stays where it is and the run starts all the same.
    if (car && car->tr && level && level->playerStart) {
        car->tr->SetPosition(level->playerStart->Position());
        car->tr->SetRotation(level->playerStart->Rotation());
    }
    if (garageCamera) garageCamera->SetEnabled(false);
    if (gameCamera) gameCamera->SetEnabled(true);
    if (uiCamera) uiCamera->SetEnabled(true);
    if (car && car->gridMovement) car->gridMovement->swipeCheck = true;
    // The index is passed on one higher: waveIndex 0 goes out as 1.
    if (UIController* hud = UIController::scr.Get(); hud && level) hud->ShowWarning(level->waveIndex + 1);
    if (PlayerBase* base = PlayerBase::scr.Get()) base->ChangeView();
}

// Closes swiping and nothing more. isGameStarted stays true, so UpdateCheck keeps answering true
// until EventLevelEnd clears it.
void GameManager::StopGame() {
    if (Player* car = Player::scr.Get(); car && car->gridMovement) car->gridMovement->swipeCheck = false;
}

void GameManager::Win() {
    StopGame();
    SA::EndGame(true, 1, false, true);
}

void GameManager::Lose() {
    StopGame();
    SA::EndGame(false, 0, false, true);
}

void GameManager::EventLevelStart() {
    const LevelNumbers n = Numbers();
    // Counted before the event is filled, so the report includes this start: a saved 4 is sent as
    // 5. EventLevelEnd reads the counter without adding to it, so the start and the end of a run
    // carry the same count.
    if (SA::SaveData) SA::SaveData->levelStarts = StandardAssets::SaveData::Add(SA::SaveData->levelStarts, 1);
    engine::EventParameters infos;
    infos.Set("level_number", n.number);
    infos.Set("level_name", n.name);
    infos.Set("level_count", SA::SaveData ? SA::SaveData->levelStarts : 0);
    // Loops start at 0, so the first pass is sent as 1. A scene without a LevelSpawnManager sends
    // 1 as well, since Numbers() then gives zeros.
    infos.Set("level_loop", n.loops + 1);
    infos.Set("level_random", std::string("False"));
    infos.Set("level_type", std::string("normal"));
    EventScript::LevelStart(infos);
    EventScript::LevelStart("levelStart_" + EventScript::LevelDigits(n.number));
    // Comes last, so both start events are handed over before play begins.
    StartGame();
}

void GameManager::EventLevelEnd(bool win) {
    isGameStarted = false;
    const LevelNumbers n = Numbers();
    engine::EventParameters infos;
    infos.Set("level_number", n.number);
    infos.Set("level_name", n.name);
    infos.Set("level_count", SA::SaveData ? SA::SaveData->levelStarts : 0);
    infos.Set("level_loop", n.loops + 1);
    infos.Set("result", std::string(win ? "win" : "lose"));
    infos.Set("continue", 0);
    infos.Set("level_random", std::string("False"));
    infos.Set("level_type", std::string("normal"));
    infos.Set("progress", 100);
    EventScript::LevelEnd(infos);
    // The result goes out twice: above with the full parameters, here as the number and the
    // outcome alone.
    EventScript::LevelEnd(n.number, win);
}

void GameManager::EventTutorial(const std::string& step) {
    engine::EventParameters infos;
    infos.Set("level_number", Numbers().number);
    infos.Set("step_name", step);
    EventScript::CustomEvent("tutorial", infos);
    EventScript::CustomEvent("tutorial");
}

void GameManager::EventCustomExample() {
    engine::EventParameters infos;
    infos.Set("level_number", Numbers().number);
    EventScript::CustomEvent("exampleEventName", infos);
    EventScript::CustomEvent("exampleEventName");
}
