// The real program, headless, on the fixture level: zombies left alone walk the road, take the base and
// the level is lost, with its reports; nothing is saved.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Runs the built binary as a child process on a private copy of the content, then judges it by its
// exit code, its printed trace and the files in its data directory. The content is copied first so
// that the fixture can replace Level 1 without touching the source. The failure event is looked
// for twice, in the output and in the analytics file. The directory is removed only after that
// file has been read.
TEST(LevelProgram, ZombiesLeftAloneTakeTheBaseAndTheLevelIsLost) {
    // The process id keeps parallel runs apart, and remove_all clears whatever an earlier process
    // with the same id left behind.
    const fs::path dir = fs::temp_directory_path() / ("vantro-enemies-program-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    fs::copy_file(fs::path(VANTRO_TEST_DATA_DIR) / "enemies/Two Bases.json",
                  dir / "content/resources/Levels/Level 1.json", fs::copy_options::overwrite_existing);

    const std::string command =
        std::string(VANTRO_BINARY) + " --headless --seconds 60 --levels 1 --trace --data-dir '" +
        (dir / "data").string() + "' --content '" + (dir / "content").string() + "'";
    const ProgramOutput run = RunCommand(command);
    const std::string& out = run.text;
    EXPECT_EQ(run.code, 0) << out;

    EXPECT_NE(out.find("level end lose"), std::string::npos) << out;
    EXPECT_EQ(out.find("level end win"), std::string::npos) << out;
    EXPECT_NE(out.find("[info] levelFail_0001"), std::string::npos) << out;
    EXPECT_NE(out.find("summary: levels=1 wins=0 losses=1 level=0 coins=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "data/save.data"));
    std::ifstream analytics(dir / "data/analytics.jsonl");
    const std::string events{std::istreambuf_iterator<char>(analytics), {}};
    EXPECT_NE(events.find(R"("status":"Fail","name":"levelFail_0001")"), std::string::npos) << events;
    fs::remove_all(dir);
}

} // namespace
