/*
 * Flips a sound group's on/off state and shows it on a label. The state lives in GameSounds, so
 * Refresh reads it anew on each enable and toggle.
 */
#include "game/ui/SoundToggle.h"

#include "engine/canvas/Text.h"
#include "game/core/GameSounds.h"

void SoundToggle::Fields(engine::FieldList<SoundToggle>& f) {
    f.Add("group", &SoundToggle::group)
        .Add("label", &SoundToggle::label)
        .Add("onText", &SoundToggle::onText)
        .Add("offText", &SoundToggle::offText);
}

void SoundToggle::OnEnable() {
    Refresh();
}

void SoundToggle::Toggle() {
    GameSounds::SetOn(group, !GameSounds::IsOn(group));
    Refresh();
}

void SoundToggle::Refresh() {
    if (engine::Text* t = label.Get()) t->text = GameSounds::IsOn(group) ? onText : offText;
}
