/*
 * Prepares its cue on creation, so that later plays, whether asked for or triggered by enabling,
 * go straight to Audio::Play.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/Audio.h"

namespace engine {

void SoundSource::Fields(FieldList<SoundSource>& f) {
    f.Add("sound", &SoundSource::sound).Add("playOnEnable", &SoundSource::playOnEnable);
}

void SoundSource::OnCreate() {
    Audio::Prepare(sound);
}

void SoundSource::OnEnable() {
    if (playOnEnable) Play();
}

void SoundSource::Play() {
    Audio::Play(sound);
}

} // namespace engine
