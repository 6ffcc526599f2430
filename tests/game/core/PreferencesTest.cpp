/*
 * Saves and loads a small JSON preferences file in a scratch directory and checks what comes back,
 * what is logged and which files are left behind. The fixture gives each test an empty directory
 * and a path in it; the tests write that path directly or through Save, then call Load on it. Load
 * has to follow the write, and a log capture has to exist before Load for its messages to be seen.
 */
#include "game/core/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // directories.
        dir = fs::temp_directory_path() / ("vantro-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files here, and a leftover file would
        // break the test that expects none.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "preferences.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Read(const fs::path& f) const {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir, file;
};

TEST_F(PreferencesFile, NoFileMeansBothOnQuietly) {
    engine::LogCapture log;
    const Preferences p = Preferences::Load(file);
    EXPECT_TRUE(p.sound);
    EXPECT_TRUE(p.music);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PreferencesFile, ChoicesComeBackAsWritten) {
    for (bool sound : {false, true}) {
        for (bool music : {false, true}) {
            Preferences p;
            p.sound = sound;
            p.music = music;
            std::string error;
            ASSERT_TRUE(p.Save(file, error)) << error;
            const Preferences back = Preferences::Load(file);
            EXPECT_EQ(back.sound, sound);
            EXPECT_EQ(back.music, music);
        }
    }
    // Both loops go from false to true, so the last pass wrote true and true over the earlier
    // files; the exact text pins key order, one-space indent and the final newline.
    EXPECT_EQ(Read(file), "{\n \"sound\": true,\n \"music\": true\n}\n");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp")) << "the temporary file is renamed over the old one";
}

// A damaged file: one warning, sound and music on, and the file kept aside rather than overwritten.
TEST_F(PreferencesFile, ADamagedFileGivesTheDefaultsAndIsKept) {
    struct Case {
        const char* text;
        // Text the warning must contain to show that the right cause was found.
        const char* why;
    };
    // One bad value discards the whole file: in the fourth case music is a valid false, yet both
    // settings come back on. The number 0 does not pass for false either.
    const Case cases[] = {
        {"{\"sound\": fal", "not a JSON object"},
        {"", "not a JSON object"},
        {"[true, false]", "not a JSON object"},
        {"{\"sound\": \"off\", \"music\": false}", "\"sound\" is not true or false"},
        {"{\"sound\": false, \"music\": 0}", "\"music\" is not true or false"},
    };
    for (const auto& c : cases) {
        // Emptying the directory removes the previous case's .bad file, which could otherwise be
        // taken for this one's.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // Load opens the file.
        std::ofstream(file) << c.text;
        engine::LogCapture log;
        const Preferences p = Preferences::Load(file);
        EXPECT_TRUE(p.sound) << c.text;
        EXPECT_TRUE(p.music) << c.text;
        EXPECT_EQ(log.Count("[warning]"), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.why)) << log.Text();
        EXPECT_TRUE(log.Contains(file.string())) << log.Text();
        EXPECT_EQ(Read(file.string() + ".bad"), c.text) << "the damaged file is kept as it was";
    }
}

TEST_F(PreferencesFile, UnknownKeysAndAMissingChoiceKeepTheRest) {
    // Here the valid false for music survives, the absent sound stays on, and the extra key causes
    // no warning.
    std::ofstream(file) << R"({"music": false, "language": "de"})";
    engine::LogCapture log;
    const Preferences p = Preferences::Load(file);
    EXPECT_TRUE(p.sound);
    EXPECT_FALSE(p.music);
    EXPECT_EQ(log.Text(), "");
}

} // namespace
