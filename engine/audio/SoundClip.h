#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace engine {

// The sample format of the open audio device that clips are converted to.
struct AudioFormat {
    int rate = 44100;         // sample frames per second
    std::uint16_t format = 0; // SDL audio format (AUDIO_S16SYS, ...)
    int channels = 2;
    int BytesPerFrame() const;
};

// A sound effect read once from a WAV resource, with its pitched variants ready to play. SDL_mixer
// cannot change pitch while playing, so each pitch a cue asks for is resampled once, when the cue is
// prepared: playing a variant is only handing its chunk to a voice.
class SoundClip {
public:
    struct Variant {
        float semitones = 0;               // 0 = as recorded, 12 = an octave up (and half as long)
        std::vector<std::uint8_t> samples; // in the device's format
        Mix_Chunk* chunk = nullptr;        // owned; points into samples
    };

    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    // Reads resources/<name>.wav. `device` is null when no audio device is open: the file is still read
    // and checked, so a broken sound shows up in every run. Null, with the reason in `error`, when the
    // file is missing, not a WAV, or empty.
    static std::unique_ptr<SoundClip> Load(std::string_view name, const AudioFormat* device,
                                           std::string& error);

    const std::string& Name() const { return name_; }
    double Seconds() const { return seconds_; }
    // The variant at `semitones`, made now when it is new. -1 when there is no device (nothing to play)
    // or the conversion failed.
    int AddVariant(float semitones);
    const Variant& VariantAt(int index) const { return variants_[static_cast<std::size_t>(index)]; }
    int VariantCount() const { return static_cast<int>(variants_.size()); }

private:
    SoundClip() = default;

    std::string name_;
    double seconds_ = 0;
    // The file's samples as read, kept to make new variants from.
    std::vector<std::uint8_t> source_;
    std::uint16_t sourceFormat_ = 0;
    int sourceChannels_ = 0;
    int sourceRate_ = 0;
    bool hasDevice_ = false;
    AudioFormat device_;
    std::vector<Variant> variants_;
};

} // namespace engine
