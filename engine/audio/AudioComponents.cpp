/*
 * Ties the sound component classes to the names content files use; changing a string here breaks
 * content that uses it.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/MusicTrack.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAudioComponents() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<SoundSource>("SoundSource");
    types.Register<MusicTrack>("MusicTrack");
}

} // namespace engine
