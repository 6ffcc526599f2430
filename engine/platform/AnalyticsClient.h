#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The value of one event parameter: a 32-bit integer or a text.
using EventValue = std::variant<std::int32_t, std::string>;

// The parameters of an analytics or app event. Entries keep the order in which they were added, and
// that order reaches the services and the log.
class EventParameters {
public:
    using Entry = std::pair<std::string, EventValue>;

    EventParameters() = default;
    EventParameters(std::initializer_list<Entry> entries);

    // Adds an entry at the end; a key that is already there keeps its place and takes the new value.
    void Set(std::string key, EventValue value);
    const EventValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // The entries as a JSON object in their order: integers as numbers, texts as strings.
    nlohmann::ordered_json ToJson() const;

private:
    std::vector<Entry> entries_;
};

// The value as the log shows it: an integer in decimal, a text as it is.
std::string EventValueText(const EventValue& value);

// The stages of a level run the analytics service counts.
enum class ProgressionStatus : std::int32_t { Start = 1, Complete = 2, Fail = 3 };
const char* ProgressionStatusName(ProgressionStatus status);

// The analytics service: progression events (a level started, completed or failed) and design events
// (named events with custom fields). Every event becomes one line of analytics.jsonl in the data
// directory, written and flushed at once, so a run that stops early still leaves what it reported.
class AnalyticsClient {
public:
    // Starts the client; start-up calls it every time a boot component is created. Events sent before
    // are written all the same: the file needs no set-up.
    static void Initialize() { initialized_ = true; }
    static bool Initialized() { return initialized_; }
    static void Reset() { initialized_ = false; } // the state at process start (tests)

    // Only the first progression level is used by the game.
    static void ProgressionEvent(ProgressionStatus status, std::string_view progression01);
    static void DesignEvent(std::string_view eventName, const EventParameters& customFields,
                            bool mergeFields);

private:
    static inline bool initialized_ = false;
};

// The file both the analytics service and the social SDK's logger append to.
class AnalyticsLog {
public:
    static std::filesystem::path File(); // <data directory>/analytics.jsonl
    // Appends one event as one line. A file that cannot be written is reported as a warning and the
    // event is dropped; the game goes on.
    static void Append(const nlohmann::ordered_json& event);
};

} // namespace engine
