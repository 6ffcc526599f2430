/*
 * Computes shared pixel scale factors when the first instance is created, and can list three
 * example values by name.
 */
#include "game/ui/SettingsScript.h"

#include "engine/platform/Screen.h"

namespace StandardAssets {

engine::Ref<SettingsScript> SettingsScript::instance;
float SettingsScript::sens = 0.01f;
float SettingsScript::mulX = 0;
float SettingsScript::mulY = 0;
bool SettingsScript::once = false;

void SettingsScript::Fields(engine::FieldList<SettingsScript>& f) {
    f.Add("exampleInt", &SettingsScript::exampleInt)
        .Add("exampleFloat", &SettingsScript::exampleFloat)
        .Add("exampleString", &SettingsScript::exampleString);
}

void SettingsScript::OnCreate() {
    // The latest instance created takes over this reference, even when the factors are already
    // computed.
    instance = this;
    SetSensivity();
}

void SettingsScript::SetSensivity() {
    // Later screen size changes are not followed. A width of 1440 gives mulX 0.5, kept until
    // ResetForNewRun.
    if (once) return;
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    // A screen without a size scales nothing rather than dividing by zero.
    mulX = width > 0 ? 720.0f / static_cast<float>(width) : 1.0f;
    mulY = height > 0 ? 1280.0f / static_cast<float>(height) : 1.0f;
    once = true;
}

void SettingsScript::AddValues() {
    // Without this, repeated calls would append the three entries again.
    values.clear();
    values.emplace_back("exampleInt", exampleInt);
    values.emplace_back("exampleFloat", exampleFloat);
    values.emplace_back("exampleString", exampleString);
}

} // namespace StandardAssets
