#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace audio_test {

// A mono 16-bit WAV of a sine tone.
inline std::vector<char> ToneWav(double seconds, int rate = 22050, double hz = 440) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<char> b;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v));
        b.push_back(static_cast<char>(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16), u16(1), u16(1), u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2),
        u16(2), u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(12000 * std::sin(6.2831853 * hz * i / rate))));
    return b;
}

// A content folder with a few sounds; an engine on it. Devices are opened only by tests that ask, on
// SDL's disk driver, in step with the frames the test runs.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vantro-audio-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "resources/Sounds");
        std::filesystem::create_directories(dir / "resources/Music");
        Write("Sounds/Tone.wav", ToneWav(0.2));
        Write("Sounds/Long.wav", ToneWav(20, 8000, 300));
        Write("Sounds/Other.wav", ToneWav(20, 8000, 500));
        Write("Music/Loop.wav", ToneWav(1.0));
        Write("Music/Other.wav", ToneWav(1.0, 22050, 660));
        std::ofstream(dir / "resources/Sounds/Broken.wav") << "RIFF this is not a sound";
        engine::Resources::SetContentRoot(dir);
        engine::AudioMixer::Configure(false, false);
    }
    void TearDown() override {
        engine.reset();
        engine::AudioMixer::Configure(false, false);
        engine::Resources::SetContentRoot("content");
        std::filesystem::remove_all(dir);
    }

    void Write(const std::string& name, const std::vector<char>& bytes) {
        std::ofstream(dir / "resources" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The engine and its mixer; with a device, SDL's disk driver writes the samples to out.raw.
    engine::AudioMixer& Mixer(bool device) {
        if (device) {
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
            ::setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        engine::AudioMixer::Configure(device, device);
        engine.reset(); // one device at a time: the last engine's closes first
        engine = std::make_unique<engine::Engine>();
        return engine::AudioMixer::Get();
    }

    // Frames of the engine, which the mixer keeps step with; then more until it has mixed twice since,
    // so that what it reports includes every command given before.
    void Frames(int n) {
        const long long from = engine::AudioMixer::Get().Mixes();
        for (int i = 0; i < n || engine::AudioMixer::Get().Mixes() < from + 2; ++i)
            engine->RunFrame(1.0 / 60.0);
    }

    static engine::SoundCue Cue(const std::string& clip, std::vector<float> pitches = {},
                                float seriesGap = 0) {
        engine::SoundCue c;
        c.clip = clip;
        c.pitches = std::move(pitches);
        c.seriesGap = seriesGap;
        return c;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace audio_test
