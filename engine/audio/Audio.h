#pragma once
#include <string_view>

#include "engine/audio/SoundCue.h"

namespace engine {

// Sound on the current engine's mixer.
class Audio {
public:
    // Plays the cue once (nothing while effects are off). Reads its clip on first use; prepare cues
    // while loading to keep that out of play.
    static void Play(SoundCue& cue);
    static void Prepare(SoundCue& cue);
    // The one music track ("Music/Menu Loop" is resources/Music/Menu Loop.wav), looping, faded over
    // `fadeSeconds` from what played before. The same track again changes nothing.
    static void PlayMusic(std::string_view track, float fadeSeconds = 1.0f);
    static void StopMusic(float fadeSeconds = 1.0f);

    static void SetOn(SoundGroup group, bool on);
    static bool IsOn(SoundGroup group);
    static void SetVolume(SoundGroup group, float volume);
    static float Volume(SoundGroup group);
};

} // namespace engine
