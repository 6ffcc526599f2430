#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/platform/AnalyticsClient.h"

namespace StandardAssets {

// The single gate to the outside measurement services, on the boot object: progression and design
// events go to the analytics client, app events to the social SDK's logger, and every event is echoed
// to the information log. It also measures how long a level has been played. The first instance
// keeps the singleton reference; a later one switches itself off.
class EventScript : public engine::Component {
public:
    using Parameters = engine::EventParameters;

    // Every event is also written to the log; nothing in the game switches it off.
    static bool debug_;
    // The level timer, seconds of real time while a level is played.
    float _levelTime = 0;
    static engine::Ref<EventScript> eventScript;

    // App event "levelStart" with `infos`, the echo headed "level_start", and the timer restarted.
    static void LevelStart(const Parameters& infos);
    // Progression event Start named `eventName`, its echo, and the timer restarted.
    static void LevelStart(const std::string& eventName);
    // Adds "time" (whole seconds of level time) to `infos`, then app event "levelFinish" and the echo
    // headed "level_finish".
    static void LevelEnd(Parameters& infos);
    static void LevelEnd(Parameters&& infos) { LevelEnd(infos); }
    // Progression event Complete "levelComplete_0007" or Fail "levelFail_0007", and its echo.
    static void LevelEnd(int level, bool win);
    // Design event and app event named `eventName` with `infos`, and the echo.
    static void CustomEvent(const std::string& eventName, const Parameters& infos);
    // The echo only; nothing reaches a service.
    static void CustomEvent(const std::string& eventName);
    // Resets the timer when `start`, then lets it run or stops it. Returns the timer's seconds.
    static float StartCountLevelTime(bool start);

    // Hook run before every scene load requested through SA::ReloadScene; no effect.
    static void NextScene() {}
    // Hook for a rewarded advert; no effect, `action` is not run.
    static void GetReward(engine::Callback) {}
    // Hook run after the boot scene has handed over to the game scene; no effect.
    static void LoadSceneFinished() {}
    // Banner hooks; no effect.
    static void ShowBanner() {}
    static void HideBanner() {}

    // A level number as the progression names write it: at least four digits, zero-padded.
    static std::string LevelDigits(int level);

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    static void SendLevelStart(const Parameters& info);
    static void SendLevelStart(const std::string& eventName);
    static void SendLevelCompleted(const Parameters& info);
    static void SendLevelCompleted(const std::string& eventName);
    static void SendLevelFailed(const Parameters& info);
    static void SendLevelFailed(const std::string& eventName);
    static void SendCustomEvent(const std::string& eventName, const Parameters& info);
    static void DebugValues(const std::string& message, const Parameters* parameters);

    bool _startCountLevelTime = false;
};

} // namespace StandardAssets
