// What the analytics service and the social SDK's logger leave in analytics.jsonl: one line per event,
// keys and parameters in the order they were given, numbers as numbers and texts as strings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/SocialEvents.h"

namespace {

// Gives each test a folder of its own and points the engine's data directory into it. That setting
// is shared by the whole process, so the old value is kept and put back afterwards.
class AnalyticsLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id and the test name keep runs at the same time apart. A folder left by a
        // stopped run could still have the same name, and its old lines would be read as new
        // events, so it is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("vantro-analytics-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        previous = engine::DataDirectory::Get();
        // Not made yet: the first event makes the data directory.
        engine::DataDirectory::Set(dir / "data");
    }
    void TearDown() override {
        // Restored before the folder is deleted, so the setting does not go on naming a removed
        // path.
        engine::DataDirectory::Set(previous);
        std::filesystem::remove_all(dir);
    }
    std::string FileText() const {
        // Binary mode keeps line ends as they were written. If the file does not exist the result
        // is an empty string, so a lost event shows up as an ordinary mismatch.
        std::ifstream in(dir / "data" / "analytics.jsonl", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir, previous;
};

// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus sign is applied. It must come out whole, as -2147483648.
TEST_F(AnalyticsLogTest, EveryKindOfEventIsOneLineWithItsKeysInOrder) {
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Start, "levelStart_0001");
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Complete, "levelComplete_0001");
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Fail, "levelFail_0012");
    engine::AnalyticsClient::DesignEvent("tutorial", {{"level_number", 2}, {"step_name", "upgrade"}}, false);
    // Keys out of alphabetical order, and a text that looks like a number: neither is rearranged or
    // converted.
    engine::SocialEvents::LogAppEvent("levelStart", {{"level_number", 1},
                                                     {"level_name", 1},
                                                     {"level_count", 1},
                                                     {"level_loop", 1},
                                                     {"level_random", "False"},
                                                     {"level_type", "normal"},
                                                     {"code", "007"},
                                                     {"negative", -2147483647 - 1}});
    // An event without parameters still gets its "params" key, with an empty object.
    engine::SocialEvents::LogAppEvent("empty", {});

    EXPECT_EQ(
        FileText(),
        R"({"service":"analytics","kind":"progression","status":"Start","name":"levelStart_0001"})"
        "\n"
        R"({"service":"analytics","kind":"progression","status":"Complete","name":"levelComplete_0001"})"
        "\n"
        R"({"service":"analytics","kind":"progression","status":"Fail","name":"levelFail_0012"})"
        "\n"
        R"({"service":"analytics","kind":"design","name":"tutorial","fields":{"level_number":2,"step_name":"upgrade"},"mergeFields":false})"
        "\n"
        R"({"service":"social","kind":"app_event","name":"levelStart","params":{"level_number":1,"level_name":1,"level_count":1,"level_loop":1,"level_random":"False","level_type":"normal","code":"007","negative":-2147483648}})"
        "\n"
        R"({"service":"social","kind":"app_event","name":"empty","params":{}})"
        "\n");
}

// The line feed in the name has to be written as a backslash and an n, or one event would take up
// two lines. The bytes ff and fe can never occur in UTF-8, so each becomes ef bf bd in the file.
TEST_F(AnalyticsLogTest, TextsAreEscapedAndBrokenUtf8DoesNotStopTheGame) {
    engine::AnalyticsClient::DesignEvent("quote \"and\" line\nfeed", {{"path", "a\\b"}, {"bad", "\xff\xfe"}},
                                         true);
    EXPECT_EQ(
        FileText(),
        R"({"service":"analytics","kind":"design","name":"quote \"and\" line\nfeed","fields":{"path":"a\\b","bad":")"
        "\xef\xbf\xbd\xef\xbf\xbd" // one replacement character per broken byte
        R"("},"mergeFields":true})"
        "\n");
}

TEST_F(AnalyticsLogTest, EventsAppendToWhatEarlierRunsLeft) {
    std::filesystem::create_directories(dir / "data");
    // The temporary stream closes at the end of this statement, so the earlier line is on disk
    // before the event is added after it.
    std::ofstream(dir / "data" / "analytics.jsonl") << "{\"earlier\":1}\n";
    engine::AnalyticsClient::ProgressionEvent(engine::ProgressionStatus::Start, "levelStart_0002");
    EXPECT_EQ(FileText(),
              "{\"earlier\":1}\n"
              R"({"service":"analytics","kind":"progression","status":"Start","name":"levelStart_0002"})"
              "\n");
}

TEST_F(AnalyticsLogTest, AnUnwritableFileIsAWarningAndTheEventIsDropped) {
    // The data directory's place is taken by a plain file, so nothing can be made inside it.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "data") << "not a directory";
    // Must exist before the event is sent so that it catches the warning. The call has to return
    // normally, and the warning names the full path of the file.
    engine::LogCapture log;
    engine::SocialEvents::LogAppEvent("levelFinish", {{"result", "win"}});
    EXPECT_TRUE(log.Contains("[warning] Analytics: event not written to " +
                             (dir / "data" / "analytics.jsonl").string()))
        << log.Text();
}

TEST(EventParameters, ARepeatedKeyKeepsItsPlaceAndTakesTheNewValue) {
    engine::EventParameters p{{"result", "win"}, {"time", 3}};
    // Replaces the value in the first place instead of adding an entry, while the new key
    // "progress" goes to the end. The size is therefore 3 after two Set calls on two entries.
    p.Set("result", "lose");
    p.Set("progress", 100);
    ASSERT_EQ(p.Size(), 3u);
    EXPECT_EQ(p.ToJson().dump(), R"({"result":"lose","time":3,"progress":100})");
    // Find returns a pointer, null for an absent key, so it is checked before being dereferenced.
    ASSERT_NE(p.Find("time"), nullptr);
    EXPECT_EQ(engine::EventValueText(*p.Find("time")), "3");
    EXPECT_EQ(p.Find("missing"), nullptr);
}

} // namespace
