/*
 * Pairs each settings member with a text name, group by group, and a last function joins the four
 * groups under the asset's root. The functions only add names and member pointers to the list they
 * are given, so no settings object is read or changed here. Name and pointer are separate:
 * renaming a C++ member leaves its text name as it was.
 */
#include "game/core/SettingsData.h"

namespace StandardAssets {

void SettingsData::ReleaseSettings::Fields(engine::FieldList<ReleaseSettings>& f) {
    f.Add("buildType", &ReleaseSettings::buildType)
        .Add("privacyPolicyTitle", &ReleaseSettings::privacyPolicyTitle)
        .Add("privacyPolicyURL", &ReleaseSettings::privacyPolicyURL)
        .Add("privacyPolicyDescription", &ReleaseSettings::privacyPolicyDescription);
}

// loadingType and loadingStyle are enums, whose value names stand in the header's EnumEntries
// overloads.
void SettingsData::LoadSettings::Fields(engine::FieldList<LoadSettings>& f) {
    f.Add("loadSaveData", &LoadSettings::loadSaveData)
        .Add("loadingType", &LoadSettings::loadingType)
        .Add("loadingStyle", &LoadSettings::loadingStyle)
        .Add("loadingColor", &LoadSettings::loadingColor);
}

void SettingsData::OtherSettings::Fields(engine::FieldList<OtherSettings>& f) {
    f.Add("haptics", &OtherSettings::haptics)
        .Add("fadeTime", &OtherSettings::fadeTime)
        .Add("timeDistance", &OtherSettings::timeDistance)
        .Add("imageFadeInTime", &OtherSettings::imageFadeInTime);
}

void SettingsData::UISettings::Fields(engine::FieldList<UISettings>& f) {
    f.Add("textStyles", &UISettings::textStyles)
        .Add("levelText", &UISettings::levelText)
        .Add("includeCurrentLevel", &UISettings::includeCurrentLevel)
        .Add("levelCompletedText", &UISettings::levelCompletedText)
        .Add("levelFailedText", &UISettings::levelFailedText);
}

// The groups are held by value, so their defaults exist without an asset.
void SettingsData::Fields(engine::FieldList<SettingsData>& f) {
    f.Add("releaseSettings", &SettingsData::releaseSettings)
        .Add("loadSettings", &SettingsData::loadSettings)
        .Add("otherSettings", &SettingsData::otherSettings)
        .Add("uiSettings", &SettingsData::uiSettings);
}

} // namespace StandardAssets
