/*
 * Turns a WAV resource into sample buffers that SDL_mixer can play at several pitches. Load keeps
 * the file's samples in their own format, and AddVariant converts a copy of them to the device's
 * format for each new pitch. Variants are only ever appended, so an index once returned keeps its
 * meaning for the life of the clip.
 */
#include "engine/audio/SoundClip.h"

#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Resources.h"

namespace engine {

int AudioFormat::BytesPerFrame() const {
    return static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
}

SoundClip::~SoundClip() {
    for (auto& v : variants_)
        if (v.chunk) Mix_FreeChunk(v.chunk); // the samples are ours: SDL_mixer frees only the chunk
}

std::unique_ptr<SoundClip> SoundClip::Load(std::string_view name, const AudioFormat* device,
                                           std::string& error) {
    auto file = Resources::FileOf(name, ".wav", &error);
    if (!file) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        error = "Sound '" + std::string(name) + "' not found (" + file->string() + ")";
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file->c_str(), &spec, &buffer, &length)) {
        error =
            "Sound '" + std::string(name) + "' cannot be read (" + file->string() + "): " + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SoundClip> clip(new SoundClip());
    clip->source_.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (clip->source_.empty() || frameBytes <= 0 || spec.freq <= 0) {
        error = "Sound '" + std::string(name) + "' holds no samples (" + file->string() + ")";
        return nullptr;
    }
    clip->name_ = std::string(name);
    clip->sourceFormat_ = spec.format;
    clip->sourceChannels_ = spec.channels;
    clip->sourceRate_ = spec.freq;
    // Both divisors were checked above. For 16-bit stereo at 44100 Hz a frame is 4 bytes, so
    // 176400 bytes are 44100 frames, or 1 second.
    clip->seconds_ =
        static_cast<double>(clip->source_.size() / static_cast<std::size_t>(frameBytes)) / spec.freq;
    if (device) {
        clip->hasDevice_ = true;
        clip->device_ = *device;
    }
    return clip;
}

// A 22050 Hz clip at +12 semitones is read as 44100 Hz, so a 44100 Hz device gets half the frames
// it would at 0.
int SoundClip::AddVariant(float semitones) {
    for (int i = 0; i < VariantCount(); ++i)
        if (std::abs(variants_[static_cast<std::size_t>(i)].semitones - semitones) < 1e-3f) return i;
    if (!hasDevice_) return -1;
    // Reading the samples as if they were recorded faster (or slower) and converting that to the
    // device's rate raises (or lowers) the pitch by the same ratio.
    const int sourceRate =
        std::max(1, static_cast<int>(std::lround(sourceRate_ * std::pow(2.0, semitones / 12.0))));
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, sourceFormat_, static_cast<Uint8>(sourceChannels_), sourceRate,
                          device_.format, static_cast<Uint8>(device_.channels), device_.rate) < 0)
        return -1;
    Variant v;
    v.semitones = semitones;
    cvt.len = static_cast<int>(source_.size());
    // SDL converts in place, so the buffer needs room for len_mult times the source, not just for
    // the result.
    v.samples.resize(source_.size() * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::copy(source_.begin(), source_.end(), v.samples.begin());
    cvt.buf = v.samples.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return -1;
    // Whole frames only: a half frame at the end would shift the channels of the next sound.
    const int frame = device_.BytesPerFrame();
    // len_cvt is set only by a conversion. With 4-byte frames, 1003 bytes are cut to 1000 below.
    const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
    v.samples.resize(static_cast<std::size_t>(converted - converted % frame));
    // This may move the samples, so it comes before the chunk is made, which keeps a pointer to
    // them.
    v.samples.shrink_to_fit();
    if (v.samples.empty()) return -1;
    v.chunk = Mix_QuickLoad_RAW(v.samples.data(), static_cast<Uint32>(v.samples.size()));
    if (!v.chunk) return -1;
    // Moving the vector hands over its heap block, so the chunk's pointer stays right.
    variants_.push_back(std::move(v));
    return VariantCount() - 1;
}

} // namespace engine
