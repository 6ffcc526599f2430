/*
 * Lists the component's two fields and, on enabling, passes both to Audio to start the music.
 */
#include "engine/audio/MusicTrack.h"

#include "engine/audio/Audio.h"

namespace engine {

void MusicTrack::Fields(FieldList<MusicTrack>& f) {
    f.Add("track", &MusicTrack::track).Add("fadeSeconds", &MusicTrack::fadeSeconds);
}

void MusicTrack::OnEnable() {
    Audio::PlayMusic(track, fadeSeconds);
}

} // namespace engine
