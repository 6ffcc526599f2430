#pragma once

namespace engine {

// Makes the sound components known to content files: "SoundSource" and "MusicTrack", with their
// fields. Calling it again changes nothing.
void RegisterAudioComponents();

} // namespace engine
