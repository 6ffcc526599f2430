/*
 * Remembers the application id and locale of the latest Init and writes app events to the
 * analytics log. LogAppEvent uses none of the remembered values, so it appends an event whether or
 * not Init has run.
 */
#include "engine/platform/SocialEvents.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void SocialEvents::Init(std::string_view appId, std::string_view locale) {
    appId_ = std::string(appId);
    locale_ = std::string(locale);
    initialized_ = true;
    Log::Info("Social SDK: app " + appId_ + ", locale " + locale_);
}

void SocialEvents::Reset() {
    initialized_ = false;
    appId_.clear();
    locale_.clear();
}

void SocialEvents::LogAppEvent(std::string_view eventName, const EventParameters& parameters) {
    // The ordered type keeps the keys in the order they are added here.
    nlohmann::ordered_json event;
    event["service"] = "social";
    event["kind"] = "app_event";
    event["name"] = std::string(eventName);
    event["params"] = parameters.ToJson();
    AnalyticsLog::Append(event);
}

} // namespace engine
