// The analytics gate: what reaches the two outside services (analytics.jsonl), the echo in the log, and
// the level timer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDirectory.h"
#include "game/core/SA.h"
#include "game/ui/EventScript.h"

using StandardAssets::EventScript;
using StandardAssets::SA;

namespace {

// The tests call the static functions of EventScript and read back what came out: one JSON record
// per line in analytics.jsonl, and the echo held by LogCapture. The fixture gives each test a data
// directory of its own and one gate component, whose level timer advances with the frames that
// Play runs. The playing flag in SA, the echo switch and the time scale are static and outlive a
// test, so whatever changes them has to put them back.
class EventScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id and the test name keep test processes that run side by side from sharing
        // a file.
        data = std::filesystem::temp_directory_path() /
               ("vantro-events-" + std::to_string(::getpid()) + "-" + name);
        // Records left in a directory of the same name would otherwise be counted as output of
        // this test.
        std::filesystem::remove_all(data);
        // The directory is set before the gate exists, so nothing the gate does can reach another
        // place.
        engine::DataDirectory::Set(data);
        SA::SetIsGame(false);
        gate = &engine.CreateObject("Boot").AddComponent<EventScript>();
    }
    void TearDown() override {
        SA::SetIsGame(false);
        std::filesystem::remove_all(data);
    }
    std::vector<std::string> Lines() const {
        // If no event was written the file cannot be opened, and the result is an empty list
        // rather than an error.
        std::ifstream in(data / "analytics.jsonl", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void Play(int frames, double dt) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(dt);
    }

    engine::Engine engine;
    std::filesystem::path data;
    EventScript* gate = nullptr;
};

// The level-start and level-end reports in the order the game manager sends them.
TEST_F(EventScriptTest, ALevelRunReachesTheServicesAndTheLogInOrder) {
    engine::LogCapture log;
    // The overload with parameters makes the social record, the one with a name the analytics
    // record. The parameters keep the order given here, both in the file and in the log.
    EventScript::LevelStart({{"level_number", 7},
                             {"level_name", 7},
                             {"level_count", 9},
                             {"level_loop", 1},
                             {"level_random", "False"},
                             {"level_type", "normal"}});
    EventScript::LevelStart("levelStart_0007");
    // Only the frames between the two SetIsGame calls count: 3 times 0.5 is 1.5 s, which is
    // reported below as the whole number 1.
    SA::SetIsGame(true);
    Play(3, 0.5); // 1.5 s of real time
    SA::SetIsGame(false);
    EventScript::LevelEnd({{"level_number", 7},
                           {"level_name", 7},
                           {"level_count", 9},
                           {"level_loop", 1},
                           {"result", "win"},
                           {"continue", 0},
                           {"level_random", "False"},
                           {"level_type", "normal"},
                           {"progress", 100}});
    EventScript::LevelEnd(7, true);

    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            R"({"service":"social","kind":"app_event","name":"levelStart","params":{"level_number":7,"level_name":7,"level_count":9,"level_loop":1,"level_random":"False","level_type":"normal"}})",
            R"({"service":"analytics","kind":"progression","status":"Start","name":"levelStart_0007"})",
            R"({"service":"social","kind":"app_event","name":"levelFinish","params":{"level_number":7,"level_name":7,"level_count":9,"level_loop":1,"result":"win","continue":0,"level_random":"False","level_type":"normal","progress":100,"time":1}})",
            R"({"service":"analytics","kind":"progression","status":"Complete","name":"levelComplete_0007"})",
        }));
    // The echo names differ from those sent: level_start and level_finish here, levelStart and
    // levelFinish in the file. The prefix stands once per event, parameters follow one to a line,
    // and an empty line closes each event.
    EXPECT_EQ(log.Text(), "[info] level_start\n"
                          "level_number = 7\n"
                          "level_name = 7\n"
                          "level_count = 9\n"
                          "level_loop = 1\n"
                          "level_random = False\n"
                          "level_type = normal\n"
                          "\n"
                          "[info] levelStart_0007\n"
                          "\n"
                          "[info] level_finish\n"
                          "level_number = 7\n"
                          "level_name = 7\n"
                          "level_count = 9\n"
                          "level_loop = 1\n"
                          "result = win\n"
                          "continue = 0\n"
                          "level_random = False\n"
                          "level_type = normal\n"
                          "progress = 100\n"
                          "time = 1\n"
                          "\n"
                          "[info] levelComplete_0007\n"
                          "\n");
}

// Whatever the result says ("True" from a boolean, "win", "lose", anything else), the app event is the
// same "levelFinish" with the level time added last.
TEST_F(EventScriptTest, EveryResultSendsTheSameFinishEventWithTheTimeAddedLast) {
    for (const engine::EventValue& result : std::vector<engine::EventValue>{"True", "win", "lose", "", 1}) {
        // The directory is removed on each pass so that exactly one line is expected; the writer
        // therefore has to create it again when the next event comes.
        std::filesystem::remove_all(data);
        engine::EventParameters infos{{"result", result}, {"progress", 100}};
        // LevelEnd appends to the list it is given, which grows from two entries to three, so a
        // caller that reuses a list must expect the extra entry.
        EventScript::LevelEnd(infos);
        ASSERT_EQ(infos.Size(), 3u); // the caller's dictionary holds the time too
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The expected result is dumped from the value itself, so strings keep their quotes and
        // the integer 1 has none. No frame has run, hence a time of 0.
        EXPECT_EQ(lines[0],
                  R"({"service":"social","kind":"app_event","name":"levelFinish","params":{"result":)" +
                      infos.ToJson()["result"].dump() + R"(,"progress":100,"time":0}})");
    }
}

TEST_F(EventScriptTest, ProgressionNamesCarryAtLeastFourDigits) {
    struct Case {
        int level;
        bool win;
        const char* status;
        const char* name;
    };
    // Padding counts digits and not the sign: -3 becomes -0003. A number with more than four
    // digits, such as 12345, is written in full and not cut.
    const Case cases[] = {
        {7, true, "Complete", "levelComplete_0007"},      {7, false, "Fail", "levelFail_0007"},
        {0, true, "Complete", "levelComplete_0000"},      {9999, false, "Fail", "levelFail_9999"},
        {12345, true, "Complete", "levelComplete_12345"}, {-3, false, "Fail", "levelFail_-0003"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(data);
        engine::LogCapture log;
        EventScript::LevelEnd(c.level, c.win);
        EXPECT_EQ(Lines(),
                  std::vector<std::string>{R"({"service":"analytics","kind":"progression","status":")" +
                                           std::string(c.status) + R"(","name":")" + c.name + "\"}"})
            << c.level;
        EXPECT_EQ(log.Text(), "[info] " + std::string(c.name) + "\n\n") << c.level;
    }
    // The smallest int has no positive counterpart, so negating it as an int would overflow. It is
    // written as a subtraction because 2147483648 does not fit in an int literal.
    EXPECT_EQ(EventScript::LevelDigits(-2147483647 - 1), "-2147483648");
}

TEST_F(EventScriptTest, ACustomEventGoesToBothServicesAndTheNameAloneOnlyToTheLog) {
    engine::LogCapture log;
    // With fields the analytics record is written first and the social one second; the call below
    // with the name alone adds no record, so two lines remain.
    EventScript::CustomEvent("tutorial", {{"level_number", 2}, {"step_name", "Upgrade"}});
    EventScript::CustomEvent("tutorial");
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            R"({"service":"analytics","kind":"design","name":"tutorial","fields":{"level_number":2,"step_name":"Upgrade"},"mergeFields":false})",
            R"({"service":"social","kind":"app_event","name":"tutorial","params":{"level_number":2,"step_name":"Upgrade"}})",
        }));
    EXPECT_EQ(log.Text(), "[info] tutorial\n"
                          "level_number = 2\n"
                          "step_name = Upgrade\n"
                          "\n"
                          "[info] tutorial\n"
                          "\n");
}

TEST_F(EventScriptTest, WithTheEchoOffEventsStillReachTheServices) {
    engine::LogCapture log;
    EventScript::debug_ = false;
    EventScript::CustomEvent("exampleEventName", {{"level_number", 1}});
    EventScript::LevelStart("levelStart_0001");
    // The switch is static, so leaving it off would silence the log that other tests in the same
    // process compare.
    EventScript::debug_ = true;
    EXPECT_EQ(log.Text(), "");
    // The custom event gives two records and the level start one.
    EXPECT_EQ(Lines().size(), 3u);
}

// The timer counts real time, and only while a level is being played.
TEST_F(EventScriptTest, TheLevelTimerCountsRealTimeWhileALevelIsPlayed) {
    EventScript::StartCountLevelTime(true);
    Play(10, 0.5); // menu: IsGame is false
    // Starting the timer is not enough; 5 s outside play leave it at zero.
    EXPECT_EQ(gate->_levelTime, 0.0f);

    SA::SetIsGame(true);
    Play(1, 20.0); // one long frame: game time is capped, real time is not
    engine::Time::SetTimeScale(0);
    Play(200, 0.1); // paused, yet played
    // The time scale belongs to the engine's clock and not to this gate, so it has to go back to 1
    // after the pause.
    engine::Time::SetTimeScale(1);
    Play(199, 0.1);
    SA::SetIsGame(false);
    Play(60, 0.5); // the end screen
    // The sum is 20 s from the long frame, 20 s paused and 19.9 s played, 59.9 s in all; the 30 s
    // of the end screen add nothing. The tolerance covers the rounding of many additions of 0.1.
    EXPECT_NEAR(gate->_levelTime, 59.9f, 1e-2f);

    engine::EventParameters infos{{"result", "lose"}};
    EventScript::LevelEnd(infos);
    EXPECT_EQ(std::get<std::int32_t>(*infos.Find("time")), 59); // truncated, not rounded

    // Stopped, the timer keeps its value even while a level is played, until the next start resets it.
    SA::SetIsGame(true);
    // LevelEnd has stopped the count, so these 5 s of play are not added.
    Play(10, 0.5);
    EXPECT_EQ(EventScript::StartCountLevelTime(false), gate->_levelTime);
    EXPECT_NEAR(gate->_levelTime, 59.9f, 1e-2f);
    // A start resets the time first and returns the new value, while a stop returns the time
    // reached.
    EXPECT_EQ(EventScript::StartCountLevelTime(true), 0.0f);
    Play(2, 0.5);
    // Two halves add up to 1 without rounding, so an exact comparison holds.
    EXPECT_EQ(EventScript::StartCountLevelTime(false), 1.0f);
}

TEST_F(EventScriptTest, ASecondGateSwitchesItselfOffAndTheFirstKeepsTheReference) {
    auto& second = engine.CreateObject("Boot again").AddComponent<EventScript>();
    EXPECT_EQ(EventScript::eventScript.Get(), gate);
    EXPECT_FALSE(second.Enabled());
    EXPECT_TRUE(gate->Enabled());

    EventScript::StartCountLevelTime(true);
    SA::SetIsGame(true);
    Play(4, 0.25);
    EXPECT_EQ(gate->_levelTime, 1.0f);
    // Only the gate that holds the reference counts; the disabled one stays at zero through the
    // same four frames.
    EXPECT_EQ(second._levelTime, 0.0f);

    // Once the first is gone, the next gate made takes its place.
    engine::Destroy(gate->sceneObject());
    // From here on gate points to a destroyed component and must not be used.
    Play(1, 0.25);
    auto& third = engine.CreateObject("Boot later").AddComponent<EventScript>();
    // The second gate, though still there, was not promoted when the first went; the reference
    // stayed open for a newly made one.
    EXPECT_EQ(EventScript::eventScript.Get(), &third);
    EXPECT_TRUE(third.Enabled());
}

} // namespace
