/*
 * Registers the cue's four designer settings by name; the state the mixer sets stays out.
 */
#include "engine/audio/SoundCue.h"

namespace engine {

void SoundCue::Fields(FieldList<SoundCue>& f) {
    f.Add("clip", &SoundCue::clip)
        .Add("volume", &SoundCue::volume)
        .Add("pitches", &SoundCue::pitches)
        .Add("seriesGap", &SoundCue::seriesGap);
}

} // namespace engine
