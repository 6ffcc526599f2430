/*
 * Carries a level run from start to end, writes progress to disk and offers small helpers for
 * scenes, haptics, colours and paths. One flag ties StartGame and EndGame together: the first sets
 * it, the second clears it, and a repeated call stops at the check unless the end is forced. A win
 * raises the level and saves before the panel or the level-end event follows, so both meet the new
 * progress. Settings and progress may be null here and are tested before use.
 */
#include "game/core/SA.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SocialEvents.h"
#include "game/core/GameManager.h"
#include "game/core/Initialize.h"
#include "game/ui/EventScript.h"
#include "game/ui/FadeScript.h"
#include "game/ui/PanelManager.h"

namespace StandardAssets {

engine::Ref<SA> SA::instance;
engine::Ref<Initialize> SA::Init;
std::shared_ptr<const SettingsData> SA::Settings;
std::shared_ptr<StandardAssets::SaveData> SA::SaveData;
std::shared_ptr<const StandardAssets::TextSettingsData> SA::TextSettingsData;
bool SA::_isGame = false;
bool SA::_lastRunWon = false;

void SA::OnCreate() {
    instance = this;
}

void SA::ResetProcessState() {
    engine::Haptics::ClearPlayed();
    engine::SocialEvents::Reset();
    engine::AnalyticsClient::Reset();
    SetIsGame(false);
    Settings.reset();
    SaveData.reset();
    GameManager::canPlayHaptic = false;
    Hide::forceDevelopment = false;
}

void SA::SetIsGame(bool value) {
    _isGame = value;
    Hide::Log(value ? "IsGame set true" : "IsGame set false");
}

void SA::StartGame(bool openPanel) {
    if (IsGame()) {
        Hide::Log("Game already started");
        return;
    }
    // Set before the level-start event, so a handler that calls StartGame again returns at the
    // check above.
    SetIsGame(true);
    engine::Log::Trace("level start");
    if (GameManager::instance) GameManager::instance->EventLevelStart();
    if (openPanel && PanelManager::manager) PanelManager::manager->GamePanel();
}

// With forceEnd the whole ending runs even when no level is in play, so a forced win raises the
// level and saves once more.
void SA::EndGame(bool win, float delay, bool forceEnd, bool openPanel) {
    if (!IsGame() && !forceEnd) {
        Hide::Log("SA.IsGame is false.");
        return;
    }
    SetIsGame(false);
    _lastRunWon = win;
    engine::Log::Trace(win ? "level end win" : "level end lose");
    if (win) {
        if (SaveData) SaveData->level = StandardAssets::SaveData::Add(SaveData->level, 1);
        Save();
    }
    if (openPanel) {
        if (delay != 0) {
            // The wait runs on the SA component, and a negative delay also takes this way because
            // only exactly 0 opens the panel at once.
            if (instance) instance->StartRoutine(EndDelay(win, delay));
        } else if (PanelManager::manager) {
            if (win)
                PanelManager::manager->WinPanel();
            else
                PanelManager::manager->LosePanel();
        }
    }
    // Fires at once even when the panel is delayed; LastRunWon already holds this run's result.
    if (GameManager::instance) GameManager::instance->EventLevelEnd(win);
}

engine::Routine SA::EndDelay(bool win, float delay) {
    co_await engine::WaitRealSeconds{delay};
    // The manager registered at this moment: the scene may have been reloaded meanwhile.
    if (PanelManager* m = PanelManager::manager.Get()) {
        if (win)
            m->WinPanel();
        else
            m->LosePanel();
    }
}

void SA::Save() {
    // Without settings the save goes ahead; only settings that switch save data off stop it.
    if (Settings && !Settings->loadSettings.loadSaveData) return;
    // Start-up fills this text when an unreadable or damaged file still lies at the save path;
    // writing now would replace it.
    if (!Hide::saveRefused.empty()) {
        engine::Log::Error("SA: Progress not saved: " + Hide::saveRefused);
        return;
    }
    const StandardAssets::SaveData fresh;
    // With no progress loaded, the defaults are written.
    const auto bytes = (SaveData ? *SaveData : fresh).ToBytes();
    std::string error;
    if (!engine::Files::WriteAtomic(Hide::savePath(), bytes, error)) {
        engine::Log::Error("SA: Progress not saved: " + error);
        return;
    }
    engine::Log::Trace("saved " + Hide::savePath());
}

int SA::GetLevel() {
    return SaveData ? SaveData->level : 0;
}

bool SA::IsDevelopmentBuild() {
    return !Settings || Settings->releaseSettings.buildType == SettingsData::ReleaseSettings::BuildType::development;
}

void SA::LoadScene(int sceneIndex) {
    engine::Engine::Current().Scenes().LoadScene(sceneIndex);
}

void SA::ReloadScene(int sceneIndex) {
    FadeScript::StartFade(true, [sceneIndex] {
        EventScript::NextScene();
        LoadScene(sceneIndex);
    });
}

void SA::PlayHaptic(HapticTypes haptic) {
    if (!GameManager::canPlayHaptic) return;
    // One permission buys one request: the flag is used up even by None, whose value 7 fails the
    // range check below and plays nothing.
    GameManager::canPlayHaptic = false;
    const auto kind = static_cast<std::int32_t>(haptic);
    if (kind >= 0 && kind <= 6) engine::Haptics::Play(kind);
}

engine::Routine SA::Timer(float time, engine::Callback action) {
    co_await engine::WaitRealSeconds{time};
    if (action) action();
}

// Hue is a fraction of a full turn, and whole turns drop out: -0.25 counts as 0.75. For h 0.5, s
// 1, v 1 the sector is 3 and f is 0, so p is 0, q is 1 and the result is (0, 1, 1), cyan.
engine::Color SA::HSVToRGB(float h, float s, float v, float alpha) {
    // Hue around the wheel in six sectors; no clamping, so values above 1 stay (HDR colours).
    const float sector = (h - std::floor(h)) * 6.0f;
    // A tiny negative hue can round up to a full turn, giving sector 6; the remainder brings it
    // back to 0.
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p, alpha};
    case 1:
        return {q, v, p, alpha};
    case 2:
        return {p, v, t, alpha};
    case 3:
        return {p, q, v, alpha};
    case 4:
        return {t, p, v, alpha};
    default:
        return {v, p, q, alpha};
    }
}

// Takes degrees and percentages: (180, 100, 100, 100) becomes (0.5, 1, 1, 1), an opaque cyan.
engine::Color SA::HSVToRGB360(float h, float s, float v, float alpha) {
    return HSVToRGB(h / 360.0f, s / 100.0f, v / 100.0f, alpha / 100.0f);
}

// Climbs to the root first and appends names on the way back, so a child C of B under root A gives
// "A/B/C".
std::string SA::GetHierachyPath(const engine::Transform& current) {
    const engine::Transform* parent = current.Parent();
    if (!parent) return current.Name();
    return GetHierachyPath(*parent) + "/" + current.Name();
}

} // namespace StandardAssets
