#include "game/economy/UIController.h"

#include <memory>
#include <string>

#include "engine/platform/Input.h"
#include "game/core/SA.h"
#include "game/towers/TowerMarket.h"
#include "game/core/GameSounds.h"

using StandardAssets::SA;

engine::Ref<UIController> UIController::scr;
std::function<void(int value)> UIController::moneyObserver;

void UIController::Fields(engine::FieldList<UIController>& f) {
    f.Add("coinText", &UIController::coinText)
        .Add("waveWarning", &UIController::waveWarning)
        .Add("waveWarningIndex", &UIController::waveWarningIndex)
        .Add("refCameraView", &UIController::refCameraView)
        .Add("tutorialObjects", &UIController::tutorialObjects);
}

void UIController::OnCreate() {
    scr = this;
}

void UIController::OnUpdate() {
    // The developer's reference overlay, like the coin grant on the same key, is for development builds.
    if (SA::IsDevelopmentBuild() && engine::Input::GetKeyDown(engine::Key::Space) && refCameraView)
        refCameraView->SetActive(!refCameraView->ActiveSelf());
}

void UIController::UpdateMoney(int value) {
    if (!SA::SaveData) SA::SaveData = std::make_shared<StandardAssets::SaveData>();
    // Callers test affordability before they spend; the balance stops at the 32-bit limits.
    SA::SaveData->coins = StandardAssets::SaveData::Add(SA::SaveData->coins, value);
    if (coinText) coinText->text = std::to_string(SA::SaveData->coins);
    if (moneyObserver) moneyObserver(value);
    // An open tower market switches its buy button at once.
    if (TowerMarket* market = TowerMarket::scr.Get()) market->SetInfo();
}

void UIController::ShowWarning(int waveIndex) {
    if (waveWarningIndex) waveWarningIndex->text = "WAVE " + std::to_string(waveIndex);
    if (waveWarning) waveWarning->SetActive(true);
    GameSounds::Play(GameSound::WaveBanner);
}
