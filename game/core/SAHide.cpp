/*
 * Brings the framework up: it loads settings, text styles and saved progress, then puts the
 * framework's components on the boot object and opens the loading gate after a short wait. The
 * order matters, because the text styles and the save switch are read from the settings. Each
 * loader ends with usable data, falling back to defaults and logging why. When a save file can be
 * neither read nor moved away, saveRefused is filled, and SA::Save then writes nothing. The
 * privacy prompt holds the same gate through an operation of its own.
 */
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "game/core/Development.h"
#include "game/core/Initialize.h"
#include "game/core/LoadScript.h"
#include "game/core/OtherSettings.h"
#include "game/core/SA.h"
#include "game/core/SDKScript.h"
#include "game/ui/AdScript.h"
#include "game/ui/EventScript.h"

namespace StandardAssets {

int SA::Hide::debugIndex = 0;
std::string SA::Hide::saveRefused;
bool SA::Hide::forceDevelopment = false;

std::string SA::Hide::savePath() {
    return (engine::DataDirectory::Get() / "save.data").string();
}

// SA::Init must already point at the component on the boot object, since both the added components
// and the timer hang on it.
void SA::Hide::Initialize() {
    Load();
    engine::Application::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(60);

    engine::SceneObject& boot = SA::Init->sceneObject();
    // Each component's creation step runs as it is added, in this order.
    boot.AddComponent<LoadScript>();
    boot.AddComponent<EventScript>();
    boot.AddComponent<AdScript>();
    boot.AddComponent<Development>();
    boot.AddComponent<StandardAssets::OtherSettings>();
    boot.AddComponent<SDKScript>();
    boot.AddComponent<SA>();

    // Pairs with the "Init" operation that LoadScript adds in its OnCreate. After a quarter of a
    // second of real time the count drops by one; if nothing else is pending it reaches 0 and the
    // loader's Load runs.
    SA::Init->StartRoutine(SA::Timer(0.25f, [] { LoadScript::AddLoadOperation(false, "Init"); }));
}

void SA::Hide::Load() {
    LoadSettings();
    LoadSaveData();
}

// The styles' name comes out of SA::Settings, so the settings have to be in place first.
void SA::Hide::LoadSettings() {
    LoadSettingsData();
    LoadTextSettings();
}

void SA::Hide::LoadSettingsData() {
    // Starts as a full set of defaults that the resource then overwrites field by field, so a
    // field it doesn't give keeps its default.
    auto settings = std::make_shared<SettingsData>();
    // No resource, or one of another class: the defaults, quietly.
    if (engine::Resources::Exists("SettingsData")) {
        std::string error;
        auto doc = engine::Resources::LoadJson("SettingsData", &error);
        if (!doc) {
            engine::Log::Error("SA: " + error + "; the default settings are used");
        } else if (engine::Resources::AssetClass(*doc) == "SettingsData") {
            std::vector<std::string> errors;
            if (auto fields = doc->find("fields"); fields != doc->end())
                engine::ReadRecord(*fields, *settings, "SettingsData", errors);
            for (const auto& e : errors)
                engine::Log::Error("SA: " + e + " (resource SettingsData); the default is used");
        }
    }
    // Comes after the resource has been read, otherwise the file's own buildType would win.
    if (forceDevelopment) settings->releaseSettings.buildType = SettingsData::ReleaseSettings::BuildType::development;
    // A fade longer than a minute (or negative, or not a number) would hold the screen without a word.
    constexpr float kMaxFadeSeconds = 60;
    const SettingsData::OtherSettings defaults;
    // Both ends are allowed: 0 and 60 stay, while 60.5, -1 and NaN are replaced by the fallback.
    // The finite test comes first and catches NaN and the infinities.
    const auto checkTiming = [&](float& value, float fallback, const char* name) {
        if (std::isfinite(value) && value >= 0 && value <= kMaxFadeSeconds) return;
        engine::Log::Warning("SA: otherSettings." + std::string(name) + " " + std::to_string(value) +
                             " is outside 0 to " + std::to_string(static_cast<int>(kMaxFadeSeconds)) +
                             " seconds (resource SettingsData); the default " + std::to_string(fallback) +
                             " is used");
        value = fallback;
    };
    checkTiming(settings->otherSettings.fadeTime, defaults.fadeTime, "fadeTime");
    checkTiming(settings->otherSettings.imageFadeInTime, defaults.imageFadeInTime, "imageFadeInTime");
    // Published only now, after the checks, as a pointer to const: readers never meet half-read
    // settings.
    SA::Settings = std::move(settings);
}

void SA::Hide::LoadTextSettings() {
    // Cleared first, so a reload with no style name doesn't keep the earlier styles.
    SA::TextSettingsData.reset();
    const std::string& name = SA::Settings->uiSettings.textStyles;
    if (name.empty()) return; // no styles: texts keep their own look
    std::vector<std::string> errors;
    SA::TextSettingsData = StandardAssets::TextSettingsData::Load(name, errors);
    for (const auto& e : errors) engine::Log::Error("SA: " + e + " (uiSettings.textStyles)");
}

void SA::Hide::SetFrameRate() {
    engine::Application::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(60);
}

void SA::Hide::LoadSaveData() {
    auto fresh = std::make_shared<StandardAssets::SaveData>();
    // A refusal belongs to one load; a later load that succeeds must let SA::Save write again.
    saveRefused.clear();
    if (!SA::Settings->loadSettings.loadSaveData) {
        SA::SaveData = std::move(fresh);
        return;
    }
    const std::string path = savePath();
    // A save killed half-way leaves its temporary file; the old save.data is whole beside it.
    engine::Files::RemoveStaleTemporaries(path);
    std::error_code ec;
    // Only a clear "not there" counts as a first run. If the check itself fails, ec is set and the
    // read below is tried, so that its error leads to the refusal and not to a new file.
    if (!std::filesystem::exists(path, ec) && !ec) {
        SA::SaveData = std::move(fresh); // the first save creates the file
        return;
    }
    // The largest save file any writer makes is a few hundred bytes; this leaves room for other shapes.
    constexpr std::uintmax_t kMaxSaveFile = 64 * 1024;
    std::string error;
    auto bytes = engine::Files::ReadAll(path, error, kMaxSaveFile);
    if (!bytes) {
        // Not readable is not damaged: the file may hold the player's progress, so it is neither set
        // aside nor overwritten.
        saveRefused =
            "the save file " + path + " could not be read at start-up (" + error + ") and is left as it is";
        engine::Log::Warning("SA: The save file " + path + " cannot be read (" + error +
                             "); it is left as it is, play starts from fresh progress and nothing is saved "
                             "in this run.");
        SA::SaveData = std::move(fresh);
        return;
    }
    auto result = StandardAssets::SaveData::FromBytes(*bytes);
    if (result.data) {
        // Progress is shared and mutable: EndGame and the privacy prompt change this object in
        // place and then save it.
        SA::SaveData = std::make_shared<StandardAssets::SaveData>(*result.data);
        return;
    }
    error = result.error;
    // A damaged file is kept beside the new one, never overwritten, and play starts afresh.
    std::string asideError;
    // Once the file is moved, the path is free and saving stays allowed. Only when the move fails
    // is saveRefused filled, because the next save would land on the damaged file.
    if (auto aside = engine::Files::SetAside(path, ".bad", asideError)) {
        engine::Log::Warning("SA: The save file " + path + " could not be read (" + error +
                             "); it is kept as " + aside->string() + " and play starts from fresh progress.");
    } else {
        saveRefused = "the damaged save file " + path + " could not be set aside (" + asideError + ")";
        engine::Log::Warning("SA: The save file " + path + " could not be read (" + error +
                             ") and could not be set aside (" + asideError +
                             "); play starts from fresh progress and nothing is saved in this run.");
    }
    SA::SaveData = std::move(fresh);
}

void SA::Hide::CheckPrivacyPolicy() {
    if (SA::SaveData && SA::SaveData->privacyPolicyAccepted) return;
    // Added here and not in ShowPrivacyPolicy, which may run several times for one question, while
    // accepting removes a single operation.
    LoadScript::AddLoadOperation(true, "Privacy Policy");
    ShowPrivacyPolicy();
}

} // namespace StandardAssets

#include "engine/platform/Application.h"
#include "engine/platform/NativeAlert.h"

namespace StandardAssets {

// Needs SA::Settings and SA::SaveData to be loaded; the callbacks read both again when they run
// and capture nothing.
void SA::Hide::ShowPrivacyPolicy() {
    const auto& release = SA::Settings->releaseSettings;
    auto alert = std::make_shared<engine::NativeAlert>();
    alert->title = release.privacyPolicyTitle;
    alert->message = release.privacyPolicyDescription;
    alert->positiveButton = "OK";
    alert->neutralButton = "Privacy Policy";
    alert->onPositive = [] {
        // Stored before the gate is released, so the dismiss handler sees the acceptance and the
        // choice is saved before the scene switch can start.
        SA::SaveData->privacyPolicyAccepted = true;
        SA::Save();
        LoadScript::AddLoadOperation(false, "Privacy Policy");
    };
    alert->onNeutral = [] { engine::Application::OpenURL(SA::Settings->releaseSettings.privacyPolicyURL); };
    // The prompt returns until the player accepts.
    alert->onDismiss = [] {
        // Each repeat builds a new alert; the pending operation stays in place, so the game scene
        // waits on.
        if (!SA::SaveData->privacyPolicyAccepted) ShowPrivacyPolicy();
    };
    engine::NativeAlert::Show(alert);
}

} // namespace StandardAssets
