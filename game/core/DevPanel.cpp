/*
 * Turns the text of an input field into a saved level number, and can swap the saved progress for
 * a new object. The text goes through ParseLevel first and just a complete, in-range number
 * reaches the save data, so a typing mistake leaves the level as it was.
 */
#include "game/core/DevPanel.h"

#include <charconv>
#include <cstdint>
#include <memory>

#include "game/core/SA.h"

namespace StandardAssets {

namespace {
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

void DevPanel::Fields(engine::FieldList<DevPanel>& f) {
    f.Add("ipf", &DevPanel::ipf);
}

void DevPanel::Call() {
    ChangeLevel();
}

void DevPanel::ChangeLevel() {
    engine::InputField* field = ipf.Get();
    if (!field || !SA::SaveData) return;
    // Zero and negative numbers pass too; LevelSpawnManager answers a level below 0 with template
    // 1.
    if (const auto level = ParseLevel(field->text)) SA::SaveData->level = *level;
}

void DevPanel::ResetData() {
    SA::SaveData = std::make_shared<StandardAssets::SaveData>();
}

std::optional<int> DevPanel::ParseLevel(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Digits only from here: from_chars would take a second sign.
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The sign is applied in the wide type, so -2147483648 passes although its magnitude,
    // 2147483648, would not fit a 32-bit int.
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace StandardAssets
