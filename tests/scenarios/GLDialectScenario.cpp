// The same game on both OpenGLs: a headless run photographs the same frame whether it draws with
// desktop OpenGL 3.3 core or OpenGL ES 3.0, and the two pictures match pixel for pixel within a small
// tolerance. A driver that cannot give the dialect asked for ends the program with one clear error.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/render/ImageFile.h"
#include "game/core/SaveData.h"
#include "tests/engine/render/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

// Pictures of one frame drawn by two dialects differ by rounding at most: no channel of any pixel by
// more than kMostApart, and only a few pixels (edges rasterised a hair apart) by more than kNear.
constexpr int kNear = 3, kMostApart = 24;
constexpr double kFewApart = 0.001;

class GLDialects : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("vantro-gl-dialects-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // VANTRO_KEEP_SCREENSHOTS=DIR keeps the pictures there, to look at them.
    void TearDown() override {
        if (const char* keep = std::getenv("VANTRO_KEEP_SCREENSHOTS"); keep && *keep) {
            std::error_code ignored;
            fs::create_directories(keep, ignored);
            for (const auto& entry : fs::directory_iterator(dir, ignored))
                if (entry.path().extension() == ".png")
                    fs::copy_file(entry.path(), fs::path(keep) / ("gl-" + entry.path().filename().string()),
                                  fs::copy_options::overwrite_existing, ignored);
        }
        fs::remove_all(dir);
    }

    bool CanRun(std::string& why) const {
        if (!fs::exists(VANTRO_BINARY)) why = std::string("the game is not built: ") + VANTRO_BINARY;
        return why.empty();
    }
    // A data folder with a returning player's save about to play the third level, tutorials done.
    fs::path ReturningPlayer(const std::string& name) const {
        const fs::path data = dir / name;
        fs::create_directories(data);
        StandardAssets::SaveData saved;
        saved.privacyPolicyAccepted = true;
        saved.level = 2;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        const auto bytes = saved.ToBytes();
        std::ofstream(data / "save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return data;
    }
    // The program with these options, in a virtual display where there is no real one (as a player
    // would take the picture: xvfb-run vantro --headless ...); its exit status and what it printed.
    // Nothing here keeps real time (headless runs, and windows that do not open), so no waiting for
    // the windowed tests' turns.
    int Run(const std::string& options, std::string& output, const std::string& environment = "") const {
        const std::string command = "env " + environment + " '" + VANTRO_BINARY + "' --content '" +
                                    VANTRO_CONTENT_DIR + "' " + options;
        if (display_test::HasDisplay() || !display_test::HaveXvfbRun())
            return display_test::Shell(command, output);
        // The program's own output and exit status, kept apart from what xvfb-run says of itself
        // (its clean-up can fail when the machine's temporary folder is busy).
        const fs::path said = dir / "said.txt", status = dir / "status.txt";
        fs::remove(said);
        fs::remove(status);
        std::ofstream(dir / "run.sh")
            << "\"$@\" > '" << said.string() << "' 2>&1\necho $? > '" << status.string() << "'\n";
        std::string xvfb;
        display_test::ShellInXvfb("sh '" + (dir / "run.sh").string() + "' " + command, xvfb, false);
        std::ifstream saidIn(said), statusIn(status);
        output.assign(std::istreambuf_iterator<char>(saidIn), std::istreambuf_iterator<char>());
        int code = -1;
        if (!(statusIn >> code)) output += "\n(the program did not run in xvfb-run: " + xvfb + ")";
        return code;
    }

    fs::path dir;
};

// Copies a frame's setting (save file, input) into a fresh data folder per dialect, so that the two
// runs start from the same bytes and neither sees what the other saved.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    if (fs::exists(from))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

} // namespace

TEST_F(GLDialects, TheSameFrameLooksTheSameOnBoth) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    struct Frame {
        const char* name;
        bool returning; // a returning player's save; otherwise a new player, whose first level starts at once
        const char* input;
        double at;
        const char* more;
    };
    const Frame frames[] = {
        {"menu", true, "", 2.5, ""},
        {"level", false, "", 4.0, ""},
        {"win", true,
         "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
         "3.0 tap Canvas/Game/pan_safeArea/Dev Button\n"
         "3.5 tap Canvas/Dev/pan_safeArea/Win Button\n"
         "3.8 tap Canvas/Dev/pan_safeArea/Back Button\n",
         6.0, "--development"},
    };
    for (const Frame& f : frames) {
        const fs::path setting = f.returning ? ReturningPlayer(std::string(f.name) + "-save") : fs::path();
        const fs::path input = dir / (std::string(f.name) + "-input.txt");
        std::ofstream(input) << f.input;
        engine::PixelImage pictures[2];
        const char* dialects[2] = {"core", "es"};
        for (int d = 0; d < 2; ++d) {
            const fs::path data = dir / (std::string(f.name) + "-" + dialects[d]);
            CopyFolder(setting, data);
            const fs::path shot = data.string() + ".png";
            std::string output;
            const int status = Run(std::string("--headless --gl ") + dialects[d] + " --data-dir '" +
                                       data.string() + "' --input '" + input.string() + "' --screenshot '" +
                                       shot.string() + "' --at " + std::to_string(f.at) + " " + f.more,
                                   output);
            ASSERT_EQ(status, 0) << f.name << " " << dialects[d] << "\n" << output;
            // Each run says which context it drew with: the comparison is not of one dialect with itself.
            const bool saidES = output.find("[info] OpenGL ES 3.") != std::string::npos;
            EXPECT_EQ(saidES, d == 1) << f.name << " " << dialects[d] << "\n" << output;
            std::string error;
            const auto picture = engine::ReadPng(shot, error);
            ASSERT_TRUE(picture) << error;
            ASSERT_EQ(picture->width, 720);
            ASSERT_EQ(picture->height, 1280);
            pictures[d] = *picture;
        }

        // A frame with something in it (two black pictures would match as well).
        std::set<std::uint32_t> colors;
        for (std::size_t i = 0; i < pictures[0].rgba.size(); i += 4 * 97)
            colors.insert(pictures[0].rgba[i] << 16 | pictures[0].rgba[i + 1] << 8 | pictures[0].rgba[i + 2]);
        EXPECT_GT(colors.size(), 30u) << f.name;

        int most = 0;
        long apart = 0;
        const std::size_t pixels = pictures[0].rgba.size() / 4;
        for (std::size_t p = 0; p < pixels; ++p) {
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(pictures[0].rgba[p * 4 + c] - pictures[1].rgba[p * 4 + c]));
            most = std::max(most, worst);
            if (worst > kNear) ++apart;
        }
        EXPECT_LE(most, kMostApart) << f.name;
        EXPECT_LE(apart, static_cast<long>(kFewApart * static_cast<double>(pixels)))
            << f.name << ": " << apart << " pixels more than " << kNear << " apart";
    }
}

// Mesa offers at most the versions these variables say: a driver of phones' ES 2 generation, and a
// desktop driver that stops at OpenGL 3.1. Each still gives the other dialect, so the refusal is of
// the one asked for, not of GL as a whole.
TEST_F(GLDialects, ADriverWithoutTheDialectAskedForEndsTheProgramWithOneClearError) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    struct Case {
        const char* environment;
        const char* asked;
        const char* other;
        const char* error;
    };
    const Case cases[] = {
        {"MESA_GLES_VERSION_OVERRIDE=2.0", "es", "core", "OpenGL ES 3.0 is not available"},
        {"MESA_GL_VERSION_OVERRIDE=3.1", "core", "es", "OpenGL 3.3 core is not available"},
    };
    for (const auto& c : cases) {
        std::string output;
        ASSERT_EQ(Run(std::string("--headless --gl ") + c.other + " --data-dir '" + (dir / c.other).string() +
                          "' --screenshot '" + (dir / "other.png").string() + "' --at 1",
                      output, c.environment),
                  0)
            << c.environment << "\n"
            << output;
        if (output.find("Mesa") == std::string::npos) GTEST_SKIP() << "not a Mesa driver:\n" << output;

        const fs::path shot = dir / (std::string(c.asked) + ".png");
        const std::pair<std::string, int> runs[] = {
            {"--headless --screenshot '" + shot.string() + "' --at 1", 2}, {"--seconds 1", 1}, // in a window
        };
        for (const auto& [options, status] : runs) {
            const int got = Run(std::string("--gl ") + c.asked + " --data-dir '" + (dir / c.asked).string() +
                                    "' " + options,
                                output, c.environment);
            EXPECT_EQ(got, status) << c.environment << " " << options << "\n" << output;
            // One error naming what was asked for, and nothing drawn with another GL instead.
            EXPECT_NE(output.find(c.error), std::string::npos) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
            EXPECT_EQ(output.find("[info] OpenGL"), std::string::npos) << output;
            EXPECT_FALSE(fs::exists(shot));
        }
    }
}
