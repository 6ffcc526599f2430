#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/VectorMath.h"
#include "game/core/SaveData.h"
#include "game/core/SettingsData.h"
#include "game/ui/TextSettingsData.h"

namespace StandardAssets {

class Initialize;

// The framework's static facade: the process-wide state every part reads (settings, saved progress,
// whether a level is being played) and the two transitions of a level run. Start-up also puts one SA
// component on the boot object, so routines started through SA::instance survive scene changes.
class SA : public engine::Component {
public:
    enum class HapticTypes : std::int32_t {
        Selection = 0,
        Success = 1,
        Warning = 2,
        Failure = 3,
        LightImpact = 4,
        MediumImpact = 5,
        HeavyImpact = 6,
        None = 7,
    };

    // Start-up's steps, the loading of settings and progress, and the silent debug log.
    class Hide {
    public:
        static int debugIndex;
        // Set before start-up (the program's --development): the settings load as a development build,
        // whatever their buildType says, so designers get the developer controls in a shipped content.
        static bool forceDevelopment;
        // The persistent data directory followed by "/save.data".
        static std::string savePath();
        // Not empty when start-up found a save file it could not read (no permission, not a regular
        // file): that file is the player's and stays as it is, so nothing is saved in this run.
        static std::string saveRefused;

        static void Initialize();
        static void Load();
        static void LoadSettings();
        static void LoadSettingsData();
        static void SetFrameRate();

        // The framework's own debug log; prints nothing in this build.
        static void Log(const std::string&, engine::SceneObject* = nullptr) {}
        static void LogWarning(const std::string&, engine::SceneObject* = nullptr) {}
        static void LogError(const std::string&, engine::SceneObject* = nullptr) {}
        static void EventLog(const std::string&, engine::SceneObject* = nullptr) {}
        static void EventLogWarning(const std::string&, engine::SceneObject* = nullptr) {}
        static void EventLogError(const std::string&, engine::SceneObject* = nullptr) {}

        // The privacy prompt; a build that wants it calls CheckPrivacyPolicy after LoadScript exists and
        // before the loading gate opens.
        static void CheckPrivacyPolicy();

    private:
        static void LoadTextSettings();
        static void LoadSaveData();
        static void ShowPrivacyPolicy();
    };

    static engine::Ref<SA> instance;
    static engine::Ref<StandardAssets::Initialize> Init;
    static std::shared_ptr<const StandardAssets::SettingsData> Settings;
    static std::shared_ptr<StandardAssets::SaveData> SaveData;
    static std::shared_ptr<const StandardAssets::TextSettingsData> TextSettingsData; // null: no styles

    // The settings describe a development build (also with no settings at all: the default build type).
    static bool IsDevelopmentBuild();
    static bool IsGame() { return _isGame; }
    // How the last level run that ended went (true: won); whoever keeps a tally of runs reads it.
    static bool LastRunWon() { return _lastRunWon; }
    static void SetIsGame(bool value);
    // The framework's process-wide state as at process start, for programs that play many runs in one
    // process (tests, benchmarks): no settings or save, not in play, no haptics, social or analytics state.
    static void ResetProcessState();

    static void StartGame(bool openPanel);
    static void EndGame(bool win, float delay, bool forceEnd, bool openPanel);
    static void Save();
    static int GetLevel();
    static void LoadScene(int sceneIndex);
    static void ReloadScene(int sceneIndex);
    static void PlayHaptic(HapticTypes haptic);
    // Waits `time` seconds of real time, then runs `action` if there is one. Start it on a component.
    static engine::Routine Timer(float time, engine::Callback action);
    static engine::Color HSVToRGB(float h, float s, float v, float alpha);
    static engine::Color HSVToRGB360(float h, float s, float v, float alpha);
    static std::string GetHierachyPath(const engine::Transform& current);

    void OnCreate() override;

private:
    static engine::Routine EndDelay(bool win, float delay);
    static bool _isGame;
    static bool _lastRunWon;
};

} // namespace StandardAssets
