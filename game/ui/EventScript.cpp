/*
 * Routes game events to the analytics client and the social logger, and times the level on one
 * shared instance. Level events with parameters go to the social logger, named ones to the
 * analytics client, and a custom event with parameters goes to both. LevelStart restarts the
 * timer, while the parameter form of LevelEnd stops it and reports the seconds. The static calls
 * reach the timer through eventScript, so events are still sent when no instance exists, with a
 * time of 0.
 */
#include "game/ui/EventScript.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/SocialEvents.h"
#include "game/core/SA.h"

namespace StandardAssets {

bool EventScript::debug_ = true;
engine::Ref<EventScript> EventScript::eventScript;

void EventScript::OnCreate() {
    if (!eventScript) {
        eventScript = this;
        return;
    }
    // A second gate (a boot scene loaded again) would count the level time twice.
    if (eventScript.Get() != this) SetEnabled(false);
}

void EventScript::OnLateUpdate() {
    // Real time: a paused game (time scale 0) still counts while the level is being played, and the
    // menus and end screens, where IsGame is false, do not.
    if (_startCountLevelTime && SA::IsGame()) _levelTime += engine::Time::UnscaledDeltaTime();
}

float EventScript::StartCountLevelTime(bool start) {
    EventScript* self = eventScript.Get();
    if (!self) return 0; // start-up has not made the gate yet
    // Only a start clears the seconds. A stop keeps them, so the value returned then is the full
    // time played.
    if (start) self->_levelTime = 0;
    self->_startCountLevelTime = start;
    return self->_levelTime;
}

void EventScript::LevelStart(const Parameters& infos) {
    SendLevelStart(infos);
    DebugValues("level_start", &infos);
    StartCountLevelTime(true);
}

void EventScript::LevelStart(const std::string& eventName) {
    SendLevelStart(eventName);
    DebugValues(eventName, nullptr);
    StartCountLevelTime(true);
}

void EventScript::LevelEnd(Parameters& infos) {
    const float seconds = StartCountLevelTime(false);
    // Whole seconds, truncated toward zero; a timer beyond the integer range reads as its largest value.
    std::int32_t time = 0;
    // As a float this limit rounds up to 2147483648, so every value below it fits the integer and
    // the cast cannot overflow. 95.8 seconds becomes 95, and a value that is not a number stays 0.
    if (seconds >= 2147483647.0f)
        time = INT32_MAX;
    else if (seconds > 0)
        time = static_cast<std::int32_t>(seconds);
    // Has to come before the sends so that both the app event and the echo carry the time. It also
    // changes the caller's own parameters.
    infos.Set("time", time);

    const engine::EventValue* result = infos.Find("result");
    const std::string text = result ? engine::EventValueText(*result) : std::string();
    // Only these exact texts count as a win; a missing result reads as empty and counts as a
    // failure. Both branches send the same "levelFinish" event, so the parameters alone tell a win
    // from a loss there.
    if (text == "True" || text == "win")
        SendLevelCompleted(infos);
    else
        SendLevelFailed(infos);
    DebugValues("level_finish", &infos);
}

void EventScript::LevelEnd(int level, bool win) {
    const std::string name = (win ? "levelComplete_" : "levelFail_") + LevelDigits(level);
    if (win)
        SendLevelCompleted(name);
    else
        SendLevelFailed(name);
    DebugValues(name, nullptr);
}

void EventScript::CustomEvent(const std::string& eventName, const Parameters& infos) {
    SendCustomEvent(eventName, infos);
    DebugValues(eventName, &infos);
}

void EventScript::CustomEvent(const std::string& eventName) {
    DebugValues(eventName, nullptr);
}

std::string EventScript::LevelDigits(int level) {
    char digits[16];
    // Widened first because negating the smallest int would overflow. The width of 4 is a minimum:
    // 7 gives "0007", -7 gives "-0007" and 12345 stays whole. The longest result, "-2147483648",
    // fits the buffer with its terminator.
    const long long value = level;
    if (value < 0)
        std::snprintf(digits, sizeof digits, "-%04lld", -value);
    else
        std::snprintf(digits, sizeof digits, "%04lld", value);
    return digits;
}

void EventScript::SendLevelStart(const Parameters& info) {
    engine::SocialEvents::LogAppEvent("levelStart", info);
}

void EventScript::SendLevelStart(const std::string& eventName) {
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Start, eventName);
}

void EventScript::SendLevelCompleted(const Parameters& info) {
    engine::SocialEvents::LogAppEvent("levelFinish", info);
}

void EventScript::SendLevelCompleted(const std::string& eventName) {
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Complete, eventName);
}

void EventScript::SendLevelFailed(const Parameters& info) {
    engine::SocialEvents::LogAppEvent("levelFinish", info);
}

void EventScript::SendLevelFailed(const std::string& eventName) {
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Fail, eventName);
}

void EventScript::SendCustomEvent(const std::string& eventName, const Parameters& info) {
    engine::AnalyticsClient::DesignEvent(eventName, info, false);
    engine::SocialEvents::LogAppEvent(eventName, info);
}

void EventScript::DebugValues(const std::string& message, const Parameters* parameters) {
    if (!debug_) return;
    // The event is written as a single log entry, the message first and then one "key = value"
    // line per parameter; null parameters leave the message alone.
    std::string text = message + "\n";
    if (parameters) {
        for (const auto& [key, value] : *parameters)
            text += key + " = " + engine::EventValueText(value) + "\n";
    }
    engine::Log::Info(text);
}

} // namespace StandardAssets
