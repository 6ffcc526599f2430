// The real program, headless: start-up timing, the trace, the dump and wrong options.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using ProgramRun = ProgramOutput;

// The text of `environment` goes straight in front of the binary's path, so a non-empty value must
// end with a space, as "SDL_VIDEODRIVER=unavailable " does. `args` is not quoted: the shell splits
// it at spaces.
ProgramRun Vantro(const std::string& args, const std::string& environment = "") {
    ProgramOutput run = RunCommand(environment + std::string(VANTRO_BINARY) + " " + args);
    return run;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep the directories of tests that run at the same
        // time apart.
        dir = fs::temp_directory_path() /
              ("vantro-scenario-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a directory left by an earlier run may bear the same
        // name; its save.data would change what the program does.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Program, HeadlessStartUpLoadsTheGameSceneAtAboutFiveEighthsOfASecond) {
    const ProgramRun run = Vantro("--headless --data-dir " + dir.string() + " --seconds 1 --trace");
    EXPECT_EQ(run.code, 0) << run.text;
    EXPECT_NE(run.text.find("[trace] t=0.000 frame=0 scene 0 loaded"), std::string::npos) << run.text;
    // Frames are 1/60 s long here: 37 / 60 = 0.617 is still short of five eighths (0.625), and 38
    // / 60 = 0.633 is the first frame past it.
    EXPECT_NE(run.text.find("[trace] t=0.633 frame=38 scene 1 loaded"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("[error]"), std::string::npos) << run.text;
    EXPECT_FALSE(fs::exists(dir / "save.data"));
}

TEST_F(Program, LogTimePrefixesLinesAndDumpWritesTheScenes) {
    const fs::path dump = dir / "dump.json";
    // The last two literals are joined by the compiler, so VANTRO_CONTENT_DIR has to be a string
    // literal.
    const ProgramRun run = Vantro("--headless --data-dir " + dir.string() + " --seconds 1 --log-time --dump " + dump.string() +
                           " --content " VANTRO_CONTENT_DIR);
    // Stops here on failure, since parsing a missing or cut-off dump would throw.
    ASSERT_EQ(run.code, 0) << run.text;
    std::ifstream in(dump);
    const auto doc = nlohmann::json::parse(in);
    const auto& scenes = doc["scenes"];
    // `doc` is const, and indexing a const JSON array past its end is undefined, so the size must
    // hold before entries 0 and 1 are read.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["objects"][0]["path"], "Boot"); // kept across loads
    EXPECT_EQ(scenes[1]["buildIndex"], 1);
    bool sawPanelManager = false;
    for (const auto& o : scenes[1]["objects"])
        for (const auto& c : o["components"]) sawPanelManager = sawPanelManager || c["type"] == "PanelManager";
    EXPECT_TRUE(sawPanelManager);
}

TEST_F(Program, WrongOptionsAreRefusedWithAClearMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Each message is matched as a part of the output, so other text may stand around it.
    const Case cases[] = {
        {"--headless --dt 0", "--dt needs a number of seconds above 0"},
        {"--headless --seconds soon", "--seconds needs a number of seconds"},
        {"--headless --screen 720", "--screen needs WIDTHxHEIGHT"},
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --data-dir", "--data-dir needs a value"},
        {"--headless --gl vulkan", "--gl needs core (desktop OpenGL 3.3) or es (OpenGL ES 3.0), not 'vulkan'"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Vantro(c.args);
        // Code 2 marks a command line that was refused; the tests below expect 1 when the options
        // are fine but the content or the window fails.
        EXPECT_EQ(run.code, 2) << c.args;
        EXPECT_NE(run.text.find(c.message), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("usage: vantro"), std::string::npos) << run.text;
    }
}

TEST_F(Program, AMissingContentFolderIsReportedNotCrashed) {
    // Nothing creates the "nowhere" folder, so the path is well formed but holds no scenes.
    const ProgramRun run = Vantro("--headless --seconds 1 --data-dir " + dir.string() + " --content " + (dir / "nowhere").string());
    EXPECT_EQ(run.code, 1) << run.text;
    EXPECT_NE(run.text.find("cannot load the boot scene"), std::string::npos) << run.text;
}

TEST_F(Program, WithoutAUsableDisplayTheWindowedGameSaysHowToPlay) {
    // Without --headless the program has to open a window, and SDL knows no video driver of this
    // name, so the attempt fails even on a machine that has a display.
    const ProgramRun run = Vantro("--data-dir " + dir.string() + " --seconds 1", "SDL_VIDEODRIVER=unavailable ");
    EXPECT_EQ(run.code, 1) << run.text;
    EXPECT_NE(run.text.find("cannot open the game window"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("--headless"), std::string::npos) << run.text;
}

} // namespace
