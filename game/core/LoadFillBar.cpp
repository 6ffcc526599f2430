/*
 * Takes the loading bar through one run: OnStart adds a load operation, a 0.1 s timer then calls
 * Now, and OnLateUpdate fills the bar until FillFinished gives the operation back and disables the
 * component. The two fill methods act on different values of loadType, so time advances at most
 * once a frame.
 */
#include "game/core/LoadFillBar.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/LoadScript.h"
#include "game/core/SA.h"

namespace StandardAssets {

engine::Ref<LoadFillBar> LoadFillBar::loadFillBar;

void LoadFillBar::Fields(engine::FieldList<LoadFillBar>& f) {
    f.Add("loadType", &LoadFillBar::loadType)
        .Add("fillImage", &LoadFillBar::fillImage)
        .Add("startFill", &LoadFillBar::startFill)
        .Add("time", &LoadFillBar::time)
        .Add("onetime", &LoadFillBar::onetime);
}

void LoadFillBar::OnCreate() {
    loadFillBar = this;
    if (!fillImage) {
        engine::Log::Error("SA: Set fillImage in Load Scene.");
        SetEnabled(false);
        return;
    }
    fillImage->SetFillAmount(0);
}

void LoadFillBar::OnStart() {
    LoadScript::AddLoadOperation(true, "Fill Bar");
    StartRoutine(SA::Timer(0.1f, [this] { Now(); }));
}

void LoadFillBar::Now() {
    const auto& load = SA::Settings->loadSettings;
    if (load.loadingStyle == SettingsData::LoadSettings::LoadingStyle::black) {
        FillFinished();
        return;
    }
    SA::Hide::Log("Start Load");
    startFill = true;
    // The settings replace whatever type the scene gave the component.
    loadType = load.loadingType;
}

void LoadFillBar::OnLateUpdate() {
    if (!startFill) return;
    DirectlyFill();
    AsyncFill();
}

bool LoadFillBar::Fill() {
    time += engine::Time::UnscaledDeltaTime();
    // Load progress scales the curve: after 1 s the bar shows 0.5 at full progress and 0.3 at
    // progress 0.6. The clamp lets the product come to exactly 1, which the test below needs.
    fillImage->SetFillAmount(LoadScript::GetLoadProgress() * std::clamp(0.5f * time * time * time, 0.0f, 1.0f));
    return fillImage->FillAmount() == 1.0f;
}

void LoadFillBar::DirectlyFill() {
    if (loadType != SettingsData::LoadSettings::LoadingType::directly) return;
    if (Fill()) {
        SA::Hide::Log("Load Bar Finished");
        FillFinished();
    }
}

void LoadFillBar::AsyncFill() {
    // Fill is not called until the load is complete, so time starts only then and the bar still
    // runs its whole curve.
    if (loadType != SettingsData::LoadSettings::LoadingType::async || LoadScript::GetLoadProgress() != 1.0f) return;
    if (Fill()) {
        engine::Log::Info("LoadBarFinished()");
        FillFinished();
    }
}

void LoadFillBar::FillFinished() {
    if (onetime) return;
    // Released once: a second release would open the gate a second time.
    onetime = true;
    LoadScript::AddLoadOperation(false, "Fill Bar");
    SetEnabled(false);
}

} // namespace StandardAssets
