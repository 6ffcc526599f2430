#include "game/ui/GetCurrentLevel.h"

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
    const SettingsData::UISettings defaults;
    const SettingsData::UISettings& ui = SA::Settings ? SA::Settings->uiSettings : defaults;
    // A win has already raised the saved level by the time its screen shows.
    const long long n = static_cast<long long>(savedLevel) + (type == TextType::levelCompleted ? 0 : 1);
    std::string caption = ui.levelText + " " + std::to_string(n);
    if (type == TextType::levelCompleted) caption += " " + ui.levelCompletedText;
    if (type == TextType::levelFailed) caption += " " + ui.levelFailedText;
    return caption;
}

void GetCurrentLevel::GetTextType() {
    if (!text) return;
    text->text = Caption(textType, SA::GetLevel());
}

} // namespace StandardAssets
