#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"

namespace StandardAssets {

// The designers' one settings asset (resource "SettingsData"): framework behaviour and timings.
// Read-only at run time. The constructor defaults are the system's defaults when no asset exists.
class SettingsData {
public:
    class ReleaseSettings {
    public:
        enum class BuildType : int { release = 0, development = 1 };

        BuildType buildType = BuildType::development; // release: DisableOnRelease objects vanish
        std::string privacyPolicyTitle;
        std::string privacyPolicyURL;
        std::string privacyPolicyDescription;

        static void Fields(engine::FieldList<ReleaseSettings>& f);
    };

    class LoadSettings {
    public:
        enum class LoadingType : int { directly = 0, async = 1 };
        enum class LoadingStyle : int { black = 0, loadingScreen = 1 };

        bool loadSaveData = true;                   // false: nothing is read from or written to save.data
        LoadingType loadingType = LoadingType::directly;
        LoadingStyle loadingStyle = LoadingStyle::black;
        engine::Color loadingColor{0, 0, 0, 1};     // the boot background in the black style

        static void Fields(engine::FieldList<LoadSettings>& f);
    };

    class OtherSettings {
    public:
        bool haptics = true;          // not consulted: pulses play regardless
        float fadeTime = 0.375f;      // seconds of real time of every full-screen fade
        float timeDistance = 0.5f;    // not consulted
        float imageFadeInTime = 0.25f; // seconds of real time of an image fade-in

        static void Fields(engine::FieldList<OtherSettings>& f);
    };

    class UISettings {
    public:
        std::string textStyles; // resource name of the five shared text styles; empty for none
        std::string levelText = "LEVEL";
        bool includeCurrentLevel = false; // not consulted: captions always carry the number
        std::string levelCompletedText = "COMPLETED!";
        std::string levelFailedText = "FAILED!";

        static void Fields(engine::FieldList<UISettings>& f);
    };

    ReleaseSettings releaseSettings;
    LoadSettings loadSettings;
    OtherSettings otherSettings;
    UISettings uiSettings;

    static void Fields(engine::FieldList<SettingsData>& f);
};

constexpr auto EnumEntries(SettingsData::ReleaseSettings::BuildType) {
    using E = SettingsData::ReleaseSettings::BuildType;
    return std::array{std::pair{"release", E::release}, std::pair{"development", E::development}};
}
constexpr auto EnumEntries(SettingsData::LoadSettings::LoadingType) {
    using E = SettingsData::LoadSettings::LoadingType;
    return std::array{std::pair{"directly", E::directly}, std::pair{"async", E::async}};
}
constexpr auto EnumEntries(SettingsData::LoadSettings::LoadingStyle) {
    using E = SettingsData::LoadSettings::LoadingStyle;
    return std::array{std::pair{"black", E::black}, std::pair{"loadingScreen", E::loadingScreen}};
}

} // namespace StandardAssets
