/*
 * Checks the sound renderer from two sides: the built command-line tool, whose output must equal
 * the shipped WAVs byte for byte, and direct calls to Render and WavBytes. The first two tests
 * work on the parameter files found by walking the content folder, so a new one is covered as soon
 * as it is there; the others use small inputs written inline. The tests share no state and can run
 * in any order. VANTRO_CONTENT_DIR and SOUND_SYNTH_BINARY have to come from the build.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundSynth.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers that need the file
// must check for empty.
std::vector<char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> ParameterFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(VANTRO_CONTENT_DIR) / "resources"))
        if (e.path().filename().string().ends_with(".synth.json")) files.push_back(e.path());
    return files;
}

} // namespace

// The parameter files are the source of the game's sounds: the tool run on each must give back the very
// bytes that ship beside it, so no WAV is edited by hand or left behind a changed parameter file.
TEST(SoundSynth, ShippedSoundsAreTheirParameterFilesRendered) {
    const auto files = ParameterFiles();
    // Guards against a wrong content folder: with no files found, the loop below would pass
    // without comparing anything.
    ASSERT_GE(files.size(), 16u); // fourteen effects and two music loops
    const fs::path out = fs::path(testing::TempDir()) / "sound-synth-regen.wav";
    for (const auto& params : files) {
        // The quotes keep a path with spaces as one argument. Only stdout is dropped, so the
        // tool's error messages still show in the test log.
        const std::string command = std::string("'") + SOUND_SYNTH_BINARY + "' '" + params.string() + "' '" +
                                    out.string() + "' > /dev/null";
        // Every run writes to the same temporary file, so a failed run must stop here, or the
        // bytes of the previous sound would be compared.
        ASSERT_EQ(std::system(command.c_str()), 0) << params;
        const auto shipped = ReadAll(soundsynth::OutputOf(params));
        ASSERT_FALSE(shipped.empty()) << "no WAV beside " << params;
        EXPECT_TRUE(ReadAll(out) == shipped) << params << " renders to other bytes than its WAV";
    }
}

TEST(SoundSynth, EffectsAreShortAndNeverClip) {
    for (const auto& params : ParameterFiles()) {
        // Only files directly in a folder named Sounds count as effects; music loops may run
        // longer than the limit below.
        if (params.parent_path().filename() != "Sounds") continue;
        std::ifstream in(params);
        std::string error;
        auto sound = soundsynth::Render(nlohmann::json::parse(in), error);
        ASSERT_TRUE(sound) << params << ": " << error;
        // Two seconds at most: 88200 samples at a rate of 44100.
        EXPECT_LE(sound->samples.size(), static_cast<std::size_t>(sound->rate * 2)) << params;
        int peak = 0;
        for (auto s : sound->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // The loudest sample must lie between about 9% of the 16-bit range and a little under its
        // limit of 32767, so neither a near-silent nor a clipped effect passes.
        EXPECT_GT(peak, 3000) << params;
        EXPECT_LT(peak, 32000) << params;
        EXPECT_LT(std::abs(static_cast<int>(sound->samples.back())), 200) << params << " ends with a click";
    }
}

// A music loop is as long as its beats and joins end to start without a jump.
TEST(SoundSynth, MusicLoopHasItsLengthAndJoinsSmoothly) {
    // At 120 beats a minute a beat is 0.5 s, or 4000 frames. G4 starts at frame 12000 and its beat
    // ends at 16000, the loop's end, so its release has to wrap round to the start.
    const auto params = nlohmann::json::parse(R"({
        "sampleRate": 8000, "tempo": 120, "beats": 4,
        "instruments": {"tone": {"wave": "sine", "attack": 0.01, "decay": 0.2, "sustain": 0.5, "release": 0.5}},
        "tracks": [{"instrument": "tone", "notes": "C4:1 R:1 E4:1 G4:1"}]})");
    std::string error;
    auto sound = soundsynth::Render(params, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->samples.size(), 16000u); // 4 beats at 120 per minute, 8000 frames a second
    // The last note rings past the end and is heard at the start: the first sample continues the last.
    EXPECT_NE(sound->samples.front(), 0);
    EXPECT_LT(std::abs(sound->samples.front() - sound->samples.back()), 2000);
}

TEST(SoundSynth, BadParametersNameTheField) {
    struct Case {
        const char* params;
        const char* message;
    };
    // Each message is a fragment that must occur in the error, mostly the path of the field. In
    // the loop case the notes take 1 + 2 = 3 beats where only 2 are given.
    const Case cases[] = {
        {R"({"layers": []})", "layers: expected a list"},
        {R"({"layers": [{"wave": "organ", "frequency": 440}]})", "layers[0].wave"},
        {R"({"layers": [{"wave": "sine"}]})", "layers[0].frequency: a tone needs"},
        {R"({"layers": [{"wave": "sine", "frequency": "H4"}]})", "'H4' is not a note"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "decay": -1}]})", "layers[0].decay"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "attack": 0, "decay": 0}]})", "envelope is empty"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "volum": 1}]})", "layers[0].volum: not a layer"},
        {R"({"peak": 2, "layers": [{"wave": "noise"}]})", "peak"},
        {R"({"beats": 4, "instruments": {}, "tracks": [{"instrument": "x", "notes": "C4:1"}]})",
         "tracks[0].instrument"},
        {R"({"beats": 2, "instruments": {"t": {"wave": "sine"}}, "tracks": [{"instrument": "t", "notes": "C4:1 D4:2"}]})",
         "do not fit the loop"},
        {R"({"beats": 2, "instruments": {"t": {"wave": "sine"}}, "tracks": [{"instrument": "t", "notes": "C4"}]})",
         "needs a length"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "volume": 0}]})", "silent"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(soundsynth::Render(nlohmann::json::parse(c.params), error)) << c.params;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.params << " said: " << error;
    }
}

TEST(SoundSynth, WavHeaderDescribesMono16Bit) {
    soundsynth::Sound s;
    s.rate = 22050;
    s.samples = {0, 1000, -1000};
    const auto b = soundsynth::WavBytes(s);
    // A 44-byte header and three samples of two bytes. The assertion also keeps the indexes below
    // within the vector.
    ASSERT_EQ(b.size(), 44u + 6u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(b[22], 1);                  // one channel
    // WAV numbers are little-endian: 22050 is 0x5622, so byte 24 holds 0x22 and byte 25 holds
    // 0x56.
    EXPECT_EQ(b[24] | b[25] << 8, 22050); // rate
    EXPECT_EQ(b[34], 16);                 // bits
    EXPECT_EQ(b[40] | b[41] << 8, 6);     // data bytes
    // Samples start at byte 44, so the second one is at bytes 46 and 47.
    EXPECT_EQ(static_cast<std::int16_t>(b[46] | b[47] << 8), 1000);
}
