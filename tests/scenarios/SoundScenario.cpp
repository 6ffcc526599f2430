// Sound through the real program on SDL's disk driver: the samples it mixes, in step with the frames,
// land in a file the test reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/core/SaveData.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SavedLevel.h"

namespace fs = std::filesystem;

namespace {

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Swipes on the first level that drive the car into zombies.
const char* kRamScript = "2.0 swipe up\n4.0 swipe down\n5.5 swipe up\n";

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-sound-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directory_symlink(VANTRO_CONTENT_DIR, dir / "content");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A headless run with the disk driver writing to out.raw.
    ProgramOutput Play(const std::string& input, double seconds) {
        fs::remove(dir / "out.raw");
        std::ofstream(dir / "input.txt") << input;
        return RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE='" +
                          (dir / "out.raw").string() + "' " + VANTRO_BINARY +
                          " --headless --audio --trace --seconds " + std::to_string(seconds) +
                          " --data-dir '" + (dir / "data").string() + "' --content '" +
                          (dir / "content").string() + "' --input '" + (dir / "input.txt").string() + "'");
    }

    // Stereo 16-bit frames at 44100 per second, as the mixer opens the device.
    std::vector<std::int16_t> Samples() const {
        std::ifstream in(dir / "out.raw", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }
    static int Peak(const std::vector<std::int16_t>& s, double from, double to) {
        int peak = 0;
        const auto a = static_cast<std::size_t>(std::max(0.0, from) * 44100) * 2;
        const auto b = std::min(s.size(), static_cast<std::size_t>(std::max(0.0, to) * 44100) * 2);
        for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        return peak;
    }
    // The time of the first trace line that ends with `event`.
    static std::optional<double> TraceTime(const std::string& log, const std::string& event) {
        std::smatch m;
        const std::regex line("\\[trace\\] t=([0-9.]+) frame=[0-9]+ " + event + "\n");
        if (!std::regex_search(log, m, line)) return std::nullopt;
        return std::stod(m[1]);
    }
    static std::string Summary(const std::string& log) {
        const auto at = log.find("summary:");
        return at == std::string::npos ? "" : log.substr(at);
    }

    void SaveLevel(int level) { WriteSavedLevel(dir / "data/save.data", level); }

    fs::path dir;
};

TEST_F(Sound, ARamHitIsHeardAtOnceAndTheEffectsSwitchSilencesItAcrossARestart) {
    std::ofstream(dir / "data/preferences.json") << R"({"sound": true, "music": false})";

    // 1. The car rams a zombie: the mix holds the hit within 0.1 s of its frame.
    const ProgramOutput heard = Play(kRamScript, 7);
    ASSERT_EQ(heard.code, 0) << heard.text;
    const auto opened = TraceTime(heard.text, "audio open disk 44100 Hz 2 channels");
    const auto hit = TraceTime(heard.text, "sound Sounds/Ram Hit");
    ASSERT_TRUE(opened) << heard.text;
    ASSERT_TRUE(hit) << "the car never rammed a zombie:\n" << heard.text;
    const auto samples = Samples();
    const double at = *hit - *opened; // seconds into the file
    ASSERT_GT(samples.size(), static_cast<std::size_t>((at + 0.2) * 44100 * 2))
        << "the mix keeps up with the frames";
    EXPECT_GT(Peak(samples, at - 0.1, at + 0.1), 2000) << "the hit is heard";
    EXPECT_FALSE(heard.text.find("[warning]") != std::string::npos) << heard.text;

    // 2. In the settings the player turns sound effects off; the choice is written beside save.data,
    //    whose bytes stay as they were.
    SaveLevel(1);
    std::ifstream saveBefore(dir / "data/save.data", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(saveBefore)), std::istreambuf_iterator<char>());
    const ProgramOutput toggled = Play("1.5 tap Canvas/Menu/pan_safeArea/Settings Button\n"
                                       "2.0 tap Canvas/Settings/pan_safeArea/Sound Button\n",
                                       2.5);
    ASSERT_EQ(toggled.code, 0) << toggled.text;
    std::ifstream prefs(dir / "data/preferences.json");
    const std::string chosen((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(chosen, "{\n \"sound\": false,\n \"music\": false\n}\n");
    std::ifstream saveAfter(dir / "data/save.data", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(saveAfter)), std::istreambuf_iterator<char>()),
              saved);
    EXPECT_EQ(saved.size(), StandardAssets::SaveData::kStreamSize);

    // 3. After a restart the same play is silent from start to end, and no sound is traced.
    fs::remove(dir / "data/save.data");
    const ProgramOutput silent = Play(kRamScript, 7);
    ASSERT_EQ(silent.code, 0) << silent.text;
    EXPECT_EQ(Summary(silent.text), Summary(heard.text)) << "the same play";
    EXPECT_FALSE(TraceTime(silent.text, "sound .*")) << silent.text;
    const auto quiet = Samples();
    ASSERT_GT(quiet.size(), static_cast<std::size_t>(5 * 44100 * 2));
    EXPECT_EQ(Peak(quiet, 0, 10), 0);
}

// With the music on, the play loop fills the mix from the level's start, toggled from the preferences.
TEST_F(Sound, MusicPlaysWhileEffectsAreOff) {
    std::ofstream(dir / "data/preferences.json") << R"({"sound": false})";
    const ProgramOutput out = Play("", 3);
    ASSERT_EQ(out.code, 0) << out.text;
    ASSERT_TRUE(TraceTime(out.text, "music Music/Play Loop")) << out.text;
    EXPECT_GT(Peak(Samples(), 1.0, 2.0), 1000);
}

// Sound files that are missing or damaged: one warning naming each, and the level plays on.
TEST_F(Sound, BrokenSoundFilesWarnOnceAndThePlayGoesOn) {
    fs::remove(dir / "content");
    fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    fs::remove(dir / "content/resources/Sounds/Ram Hit.wav");
    std::ofstream(dir / "content/resources/Sounds/Swipe.wav", std::ios::trunc) << "RIFF....WAVEnot really";
    const ProgramOutput out = Play(kRamScript, 7);
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_EQ(Occurrences(out.text, "[warning]"), 2) << out.text;
    EXPECT_NE(out.text.find("[warning] Sound 'Sounds/Ram Hit' not found"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("[warning] Sound 'Sounds/Swipe' cannot be read"), std::string::npos) << out.text;
    EXPECT_TRUE(TraceTime(out.text, "sound Sounds/Zombie Death")) << "the car still rams zombies:\n"
                                                                  << out.text;
}

} // namespace
