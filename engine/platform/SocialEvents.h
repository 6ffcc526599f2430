#pragma once
#include <string_view>

#include "engine/platform/AnalyticsClient.h"

namespace engine {

// The social SDK's app-event logger: named app events with a parameter dictionary and no value to
// sum. Each event becomes one line of analytics.jsonl beside the analytics service's events.
class SocialEvents {
public:
    static void LogAppEvent(std::string_view eventName, const EventParameters& parameters);
};

} // namespace engine
