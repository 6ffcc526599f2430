#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Music for as long as its object shows: each time it is enabled its track takes over (faded), so the
// music follows whichever screen is up.
class MusicTrack : public Component {
public:
    std::string track;        // resource name of the WAV ("Music/Menu Loop")
    float fadeSeconds = 1.0f; // the fade out of the track before and in of this one

    static void Fields(FieldList<MusicTrack>& f);

protected:
    void OnEnable() override;
};

} // namespace engine
