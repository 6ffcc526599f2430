// Recording a run's input and playing it back: the same run, to the byte, and clear refusals of files
// that are no recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, so two files can be compared to the byte. A
// file that cannot be opened gives an empty string, not an error; callers that need the file to
// exist have to check for that.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test works in a temporary directory of its own, named after the process and the test, so
// tests running side by side do not meet. The recording run and the replay get separate data
// folders below it: a save left by the first would otherwise be the starting point of the second.
class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-replay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "recorded");
        fs::create_directories(dir / "replayed");
    }
    void TearDown() override { fs::remove_all(dir); }
    // `data` is a folder name below `dir`. `options` goes into the command line as it stands, so a
    // caller puts the quotes around paths itself.
    ProgramOutput Run(const std::string& data, const std::string& options) {
        return RunCommand(std::string(VANTRO_BINARY) + " --data-dir '" + (dir / data).string() + "' " +
                          options);
    }
    fs::path dir;
};

TEST_F(RecordReplay, AnAutoplayRunReplayedWithoutThePlayerIsTheSameRun) {
    const auto record = dir / "run.rec";
    const auto played =
        Run("recorded", "--headless --autoplay --levels 2 --seed 4 --record '" + record.string() + "'");
    ASSERT_EQ(played.code, 0) << played.text;
    ASSERT_NE(played.text.find("summary: levels=2 wins=2"), std::string::npos) << played.text;
    // Neither the seed nor --autoplay is given again. The output can only match if the replay
    // takes both the seed and the player's input from the recording.
    const auto again = Run("replayed", "--replay '" + record.string() + "'");
    ASSERT_EQ(again.code, 0) << again.text;
    EXPECT_EQ(again.text, played.text); // every log line, the progress lines and the summary
    const std::string save = Read(dir / "recorded/save.data");
    // Read gives an empty string for a missing file, so without this check two missing saves would
    // count as equal.
    EXPECT_FALSE(save.empty());
    EXPECT_EQ(Read(dir / "replayed/save.data"), save);
    EXPECT_EQ(Read(dir / "replayed/analytics.jsonl"), Read(dir / "recorded/analytics.jsonl"));
}

TEST_F(RecordReplay, ARecordingStartsWithItsVersionAndEndsWithItsLastFrame) {
    const auto record = dir / "run.rec";
    ASSERT_EQ(Run("recorded", "--headless --seconds 2 --seed 9 --record '" + record.string() + "'").code, 0);
    const std::string text = Read(record);
    // rfind with position 0 can only match at the very start: the version has to be the first
    // line.
    EXPECT_EQ(text.rfind("vantro-record 1\n", 0), 0u) << text;
    // The line breaks on both sides make the whole line match, so "seed 90" would not pass for
    // "seed 9".
    EXPECT_NE(text.find("\nseed 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nend 120\n"), std::string::npos) << text; // 2 s of 1/60 s frames
}

TEST_F(RecordReplay, FilesThatAreNoRecordingsAreRefusedWithOneLine) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file at all
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot read the recording"},
        {"empty", "", "is empty: not an input recording"},
        {"other", "0.5 tap Canvas/Menu/Start Button\n", "is not an input recording"},
        {"newer", "vantro-record 2\nend 10\n", "is a recording of version 2; this program plays version 1"},
        {"cut", "vantro-record 1\nseed 1\n5 down 0 100 200\n", "ends without its 'end' line"},
        {"damaged", "vantro-record 1\n5 down 0 100\nend 10\n", ":2: down needs BUTTON X Y"},
        {"backwards", "vantro-record 1\n5 move 1 2\n4 move 1 2\nend 10\n", ":3: frame numbers"},
        {"ends early", "vantro-record 1\n20 move 1 2\nend 10\n",
         ":3: the run ends at frame 10, before its events of frame 20"},
        {"after the end", "vantro-record 1\nend 10\n5 move 1 2\n", ":3: nothing may follow the 'end' line"},
        {"no frame length", "vantro-record 1\ndt 0\nend 10\n", ":2: dt needs every frame's length"},
        {"no screen", "vantro-record 1\nscreen 0 1280\nend 10\n", ":2: screen needs WIDTH HEIGHT"},
        {"huge screen", "vantro-record 1\nscreen 100000 100000\nend 10\n", ":2: screen needs WIDTH HEIGHT"},
        {"safe area off the screen", "vantro-record 1\nsafe-area 0 90 720 1300\nscreen 720 1280\nend 10\n",
         ":2: the safe area must lie inside the screen of 720x1280 pixels"},
        {"unknown reachability", "vantro-record 1\nreachability wifi\nend 10\n",
         ":2: reachability needs none"},
        {"negative seed", "vantro-record 1\nseed -5\nend 10\n", ":2: seed needs a whole number"},
    };
    for (const auto& c : cases) {
        const auto file = dir / c.name;
        // A null text leaves the file uncreated, while "" creates one of no bytes. The temporary
        // stream closes at the end of the statement, so the text is on disk before the program
        // starts.
        if (c.text) std::ofstream(file) << c.text;
        const auto out = Run("replayed", "--replay '" + file.string() + "'");
        EXPECT_EQ(out.code, 2) << c.name;
        EXPECT_EQ(out.text.rfind("vantro: ", 0), 0u) << c.name << ": " << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.name << ": " << out.text;
        EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << c.name << ": " << out.text;
    }
    // The cases share one data folder, so a single look after the loop covers them all.
    EXPECT_FALSE(fs::exists(dir / "replayed/analytics.jsonl")) << "nothing was played";
}

TEST_F(RecordReplay, AReplayPlaysAloneAndARecordingMustBeWritable) {
    // No recording named x is created. The clash of options must be reported, not the unreadable
    // file, though both end with code 2.
    const auto out = Run("replayed", "--replay x --autoplay");
    EXPECT_EQ(out.code, 2);
    EXPECT_NE(out.text.find("--replay plays the recorded input alone"), std::string::npos) << out.text;
    // What the recording sets cannot be given as well: it would be overruled without a word.
    for (const char* option :
         {"--seed 3", "--dt 0.02", "--screen 720x1280", "--safe-area 0,0,10,10", "--reachability none"}) {
        const auto given = Run("replayed", std::string("--replay x ") + option);
        EXPECT_EQ(given.code, 2) << option;
        // The message names the option without its value: "--seed 3" is cut at the first space to
        // "--seed".
        EXPECT_NE(
            given.text.find("--replay plays on the recording's seed, screen, safe area, reachability and "
                            "frame lengths: not with " +
                            std::string(option).substr(0, std::string(option).find(' '))),
            std::string::npos)
            << given.text;
    }
    // The path is an existing directory, which cannot be opened as a file for writing.
    const auto blocked = Run("recorded", "--headless --seconds 1 --record '" + dir.string() + "'");
    EXPECT_EQ(blocked.code, 2);
    EXPECT_NE(blocked.text.find("vantro: cannot write the recording"), std::string::npos) << blocked.text;
}

} // namespace
