#include "engine/platform/SocialEvents.h"

#include <string>

namespace engine {

void SocialEvents::LogAppEvent(std::string_view eventName, const EventParameters& parameters) {
    nlohmann::ordered_json event;
    event["service"] = "social";
    event["kind"] = "app_event";
    event["name"] = std::string(eventName);
    event["params"] = parameters.ToJson();
    AnalyticsLog::Append(event);
}

} // namespace engine
