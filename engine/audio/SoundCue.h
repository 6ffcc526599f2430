#pragma once
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class SoundClip;

// The two groups a player can turn down or off on their own.
enum class SoundGroup { Effects, Music };
constexpr auto EnumEntries(SoundGroup) {
    return std::array{std::pair{"Effects", SoundGroup::Effects}, std::pair{"Music", SoundGroup::Music}};
}

// One sound effect as a designer sets it up: which clip, how loud, and how its pitch varies so that a
// sound heard many times in a row does not tire the ear.
struct SoundCue {
    std::string clip;    // resource name of the WAV ("Sounds/Coin" is resources/Sounds/Coin.wav)
    float volume = 1.0f; // 0 to 1, times the effects group's volume
    // Pitches in semitones to pick from; none = as recorded. Each play picks one at random, or, in a
    // series, the next one up.
    std::vector<float> pitches;
    // Above 0: plays less than this many seconds (real time) apart form a series that climbs `pitches`
    // in order and stays on the last one; a longer pause starts again at the first.
    float seriesGap = 0.0f;

    static void Fields(FieldList<SoundCue>& f);

    // ---- set when the mixer prepares the cue ----
    bool prepared = false;
    SoundClip* loaded = nullptr; // null: nothing to play (no device, or the clip is broken)
    std::vector<int> variants;   // the clip's variant of each pitch, in order
    int seriesStep = 0;
    double lastPlayed = -std::numeric_limits<double>::infinity();
};

} // namespace engine
