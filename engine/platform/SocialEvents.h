#pragma once
#include <string>
#include <string_view>

#include "engine/platform/AnalyticsClient.h"

namespace engine {

// The social SDK's app-event logger: named app events with a parameter dictionary and no value to
// sum. Each event becomes one line of analytics.jsonl beside the analytics service's events.
class SocialEvents {
public:
    // Starts the SDK for an application id and a locale, without client token or completion
    // callbacks; the log gets "Social SDK: app <id>, locale <locale>". Start-up calls it every time a
    // boot component is created; the last call's values hold.
    static void Init(std::string_view appId, std::string_view locale);
    static bool Initialized() { return initialized_; }
    static const std::string& AppId() { return appId_; }
    static const std::string& Locale() { return locale_; }
    // Back to the state at process start (tests).
    static void Reset();

    static void LogAppEvent(std::string_view eventName, const EventParameters& parameters);

private:
    static inline bool initialized_ = false;
    static inline std::string appId_;
    static inline std::string locale_;
};

} // namespace engine
