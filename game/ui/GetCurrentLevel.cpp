/*
 * Composes the level caption from the settings' words and the saved level, and writes it into the
 * text component at start. Both the sizing in OnBuilt and the final label go through the same
 * Caption overload, so they agree on the format.
 */
#include "game/ui/GetCurrentLevel.h"

#include <charconv>

#include "game/core/SA.h"

namespace StandardAssets {

void GetCurrentLevel::Fields(engine::FieldList<GetCurrentLevel>& f) {
    f.Add("textType", &GetCurrentLevel::textType);
}

void GetCurrentLevel::OnStart() {
    text = GetComponent<engine::Text>();
    GetTextType();
}

std::string GetCurrentLevel::Caption(TextType type, int savedLevel) {
    std::string caption;
    Caption(type, savedLevel, caption);
    return caption;
}

void GetCurrentLevel::Caption(TextType type, int savedLevel, std::string& out) {
    const SettingsData::UISettings defaults;
    // Saved level 4 reads as 5 for level and levelFailed, but as 4 for levelCompleted.
    const SettingsData::UISettings& ui = SA::Settings ? SA::Settings->uiSettings : defaults;
    // A win has already raised the saved level by the time its screen shows.
    const long long n = static_cast<long long>(savedLevel) + (type == TextType::levelCompleted ? 0 : 1);
    // Large enough for any 64-bit value with its sign, so to_chars cannot run out of room.
    char number[24];
    const auto written = std::to_chars(number, number + sizeof number, n);
    out.assign(ui.levelText);
    out.append(" ").append(number, written.ptr);
    if (type == TextType::levelCompleted) out.append(" ").append(ui.levelCompletedText);
    if (type == TextType::levelFailed) out.append(" ").append(ui.levelFailedText);
}

void GetCurrentLevel::OnBuilt() {
    if (auto* t = GetComponent<engine::Text>()) {
        std::string longest;
        // Ten digits, as many as the largest 32-bit int has.
        Caption(textType, 1'000'000'000, longest);
        t->MakeRoomForText(longest.size());
    }
}

void GetCurrentLevel::GetTextType() {
    if (!text) return;
    Caption(textType, SA::GetLevel(), text->text);
}

} // namespace StandardAssets
