/*
 * Turns game events into JSON objects and appends them, one per line, to a log file. Each client
 * call builds an ordered object, so its keys are written in the order they are assigned here, and
 * passes it to the log. The log opens, writes, flushes and closes the file for each event, so no
 * handle or buffer is held between calls. A failed write ends in a warning and is not retried.
 */
#include "engine/platform/AnalyticsClient.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"

namespace engine {

EventParameters::EventParameters(std::initializer_list<Entry> entries) {
    // Going through Set merges repeated keys: {a: 1, b: 2, a: 3} becomes a: 3, b: 2.
    for (const auto& [key, value] : entries) Set(key, value);
}

void EventParameters::Set(std::string key, EventValue value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// Returns null for a missing key. The pointer leads into the entry vector, so a later Set that
// adds a key can leave it dangling.
const EventValue* EventParameters::Find(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

nlohmann::ordered_json EventParameters::ToJson() const {
    // Starting from an explicit object makes an empty parameter list come out as {} and not as
    // null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries_) {
        if (const auto* number = std::get_if<std::int32_t>(&value))
            out[key] = *number;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

std::string EventValueText(const EventValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    return std::get<std::string>(value);
}

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value cast from outside the three enumerators.
    return "Undefined";
}

void AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view progression01) {
    nlohmann::ordered_json event;
    event["service"] = "analytics";
    event["kind"] = "progression";
    event["status"] = ProgressionStatusName(status);
    event["name"] = std::string(progression01);
    AnalyticsLog::Append(event);
}

void AnalyticsClient::DesignEvent(std::string_view eventName, const EventParameters& customFields,
                                  bool mergeFields) {
    nlohmann::ordered_json event;
    event["service"] = "analytics";
    event["kind"] = "design";
    event["name"] = std::string(eventName);
    event["fields"] = customFields.ToJson();
    event["mergeFields"] = mergeFields;
    AnalyticsLog::Append(event);
}

std::filesystem::path AnalyticsLog::File() {
    return DataDirectory::Get() / "analytics.jsonl";
}

void AnalyticsLog::Append(const nlohmann::ordered_json& event) {
    // Texts that are not valid UTF-8 (a name typed into a developer field) are written with the
    // replacement character instead of stopping the game.
    const std::string line =
        event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    const std::filesystem::path file = File();
    // The error code keeps a failed directory creation from throwing; the open below then fails
    // and gives the warning.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) {
        Log::Warning("Analytics: event not written to " + file.string() + ": " + std::strerror(errno));
        return;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    // fwrite may only fill the buffer, so a full disk can first show up in the flush; both results
    // count.
    const bool flushed = std::fflush(out) == 0;
    // Copied before fclose, which may change errno.
    const int error = errno;
    std::fclose(out);
    if (!written || !flushed)
        Log::Warning("Analytics: event not written to " + file.string() + ": " + std::strerror(error));
}

} // namespace engine
