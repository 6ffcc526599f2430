/*
 * Passes each static call on to the mixer that AudioMixer::Get() finds for the current engine at
 * that moment; nothing is kept here, so volumes, switches and the current track belong to that
 * mixer.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

void Audio::Play(SoundCue& cue) {
    AudioMixer::Get().Play(cue);
}
void Audio::Prepare(SoundCue& cue) {
    AudioMixer::Get().Prepare(cue);
}
void Audio::PlayMusic(std::string_view track, float fadeSeconds) {
    AudioMixer::Get().PlayMusic(track, fadeSeconds);
}
// The mixer treats this as PlayMusic with an empty track name.
void Audio::StopMusic(float fadeSeconds) {
    AudioMixer::Get().StopMusic(fadeSeconds);
}
void Audio::SetOn(SoundGroup group, bool on) {
    AudioMixer::Get().SetGroupOn(group, on);
}
bool Audio::IsOn(SoundGroup group) {
    return AudioMixer::Get().GroupOn(group);
}
void Audio::SetVolume(SoundGroup group, float volume) {
    AudioMixer::Get().SetGroupVolume(group, volume);
}
float Audio::Volume(SoundGroup group) {
    return AudioMixer::Get().GroupVolume(group);
}

} // namespace engine
