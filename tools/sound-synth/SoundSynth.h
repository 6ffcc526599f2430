#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundsynth {

// A rendered sound: mono 16-bit samples at `rate` frames per second.
struct Sound {
    int rate = 44100;
    std::vector<std::int16_t> samples;
};

// Renders a parameter file's contents. An effect lists "layers" (oscillator or noise, pitch slide,
// vibrato, envelope, filters, start delay), mixed and brought to "peak". A music loop has "tempo",
// "beats", "instruments" (layers without a pitch) and "tracks" of notes ("C5:1 E5:0.5 R:0.5
// C4+E4+G4:2"); notes ringing past the loop's end come back in at its start, so the loop is seamless.
// Nothing is random but the noise, and that has a fixed seed: the same file gives the same bytes.
// Nothing, with the reason in `error` (naming the field), for a file that is not one of these.
std::optional<Sound> Render(const nlohmann::json& params, std::string& error);

// The WAV file of a sound: RIFF, PCM, 16 bits, one channel.
std::vector<std::uint8_t> WavBytes(const Sound& sound);

// "Sounds/Coin.synth.json" -> "Sounds/Coin.wav".
std::filesystem::path OutputOf(const std::filesystem::path& params);

// Reads a parameter file and writes its WAV beside it (or to `output`). False, with the reason.
bool Build(const std::filesystem::path& params, const std::filesystem::path& output, std::string& error);

} // namespace soundsynth
