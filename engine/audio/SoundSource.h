#pragma once
#include "engine/audio/SoundCue.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// A sound effect placed on an object: plays its cue when asked, or each time the object shows.
class SoundSource : public Component {
public:
    SoundCue sound;
    bool playOnEnable = false;

    void Play();

    static void Fields(FieldList<SoundSource>& f);

protected:
    void OnCreate() override;
    void OnEnable() override;
};

} // namespace engine
